#ifndef PARLO_CORE_EDITOR_AIEDITORERROR_HPP
#define PARLO_CORE_EDITOR_AIEDITORERROR_HPP

#include <string>
#include <utility>

#include "core/util/CaseError.hpp"

namespace parlo {

enum class AIEditorErrorKind { modelFailed, unavailable };

// The editing stage's error: the model call failed, or there is no model (or no such operation).
class AIEditorError final : public CaseError<AIEditorErrorKind> {
  public:
    using Kind = AIEditorErrorKind;

    static AIEditorError modelFailed(std::string reason) {
        return {Kind::modelFailed, "modelFailed", std::move(reason)};
    }
    static AIEditorError unavailable() { return {Kind::unavailable, "unavailable"}; }

  private:
    using CaseError::CaseError;
};

}  // namespace parlo

#endif
