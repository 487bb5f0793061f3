#ifndef PARLO_CORE_EDITOR_AIEDITOR_HPP
#define PARLO_CORE_EDITOR_AIEDITOR_HPP

#include <string>
#include <string_view>

#include "core/editor/AIEditorError.hpp"
#include "core/pipeline/Personalization.hpp"
#include "core/rewrite/RewriteAction.hpp"
#include "core/shape/OutputShape.hpp"
#include "core/stt/Transcript.hpp"

namespace parlo {

// Edits recognised text. Calls block; callers run them on their own threads. An editor that
// cannot work at all throws AIEditorError::unavailable().
class AIEditor {
  public:
    virtual ~AIEditor() = default;

    // The polished text for the shape, glossary and snippets.
    virtual std::string edit(const Transcript& transcript, const OutputShape& shape,
                             const Personalization& personalization) = 0;
    // Applies a one-tap rewrite to finished text. Editors without a model cannot.
    virtual std::string rewrite(std::string_view text, RewriteAction action) {
        static_cast<void>(text);
        static_cast<void>(action);
        throw AIEditorError::unavailable();
    }
    // Loads the editor's model ahead of the first use.
    virtual void prewarm() {}
    // Restyles finished text for another shape. Editors without a model cannot.
    virtual std::string reshape(std::string_view text, const OutputShape& shape) {
        static_cast<void>(text);
        static_cast<void>(shape);
        throw AIEditorError::unavailable();
    }
};

}  // namespace parlo

#endif
