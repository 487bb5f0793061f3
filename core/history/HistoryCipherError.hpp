#ifndef PARLO_CORE_HISTORY_HISTORYCIPHERERROR_HPP
#define PARLO_CORE_HISTORY_HISTORYCIPHERERROR_HPP

#include <string>

#include "core/util/CaseError.hpp"

namespace parlo {

enum class HistoryCipherErrorKind { sealFailed, malformedBox, authenticationFailed };

// AES-GCM could not seal a text, or a sealed box could not be opened: too short to be a box, or
// not sealed with this key (or altered since).
class HistoryCipherError final : public CaseError<HistoryCipherErrorKind> {
  public:
    using Kind = HistoryCipherErrorKind;

    static HistoryCipherError sealFailed(std::string reason) {
        return {Kind::sealFailed, "sealFailed", std::move(reason)};
    }
    static HistoryCipherError malformedBox() { return {Kind::malformedBox, "malformedBox"}; }
    static HistoryCipherError authenticationFailed() {
        return {Kind::authenticationFailed, "authenticationFailed"};
    }

  private:
    using CaseError::CaseError;
};

}  // namespace parlo

#endif
