#ifndef PARLO_CORE_STT_STTERROR_HPP
#define PARLO_CORE_STT_STTERROR_HPP

#include <string>
#include <utility>

#include "core/util/CaseError.hpp"

namespace parlo {

enum class STTErrorKind {
    engineFailed,
    noAudio,
    notAuthorized,
    modelNotInstalled,
    modelDamaged,
    unavailable
};

// The speech engines' error. Equal when the cases and their reasons are equal. The reason of
// modelDamaged is a sentence for the user naming the damaged file.
class STTError final : public CaseError<STTErrorKind> {
  public:
    using Kind = STTErrorKind;

    static STTError engineFailed(std::string reason) {
        return {Kind::engineFailed, "engineFailed", std::move(reason)};
    }
    static STTError noAudio() { return {Kind::noAudio, "noAudio"}; }
    static STTError notAuthorized() { return {Kind::notAuthorized, "notAuthorized"}; }
    static STTError modelNotInstalled() { return {Kind::modelNotInstalled, "modelNotInstalled"}; }
    static STTError modelDamaged(std::string problem) {
        return {Kind::modelDamaged, "modelDamaged", std::move(problem)};
    }
    static STTError unavailable() { return {Kind::unavailable, "unavailable"}; }

  private:
    using CaseError::CaseError;
};

}  // namespace parlo

#endif
