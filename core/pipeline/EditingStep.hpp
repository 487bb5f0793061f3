#ifndef PARLO_CORE_PIPELINE_EDITINGSTEP_HPP
#define PARLO_CORE_PIPELINE_EDITINGSTEP_HPP

#include <functional>
#include <string>

#include "core/editor/AIEditor.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// The polish of one dictation: the language model's answer, unless there is no model or its
// answer is unusable (a runaway expansion or an echo of the instruction); then the deterministic
// editor's text. The model's other failures (modelFailed) pass through, as do the deterministic
// editor's.
class EditingStep {
  public:
    // `modelAnswered` runs once the model has returned an answer, usable or not.
    static std::string run(AIEditor& editor, AIEditor& fallback, const Transcript& transcript,
                           const OutputShape& shape, const Personalization& personalization,
                           Logger& logger, const std::function<void()>& modelAnswered);
};

}  // namespace parlo

#endif
