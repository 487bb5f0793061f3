/*
 * Runs the model's edit and substitutes the deterministic fallback when the model reports it is
 * unavailable or its answer fails the runaway or echo checks.
 */
#include "core/pipeline/EditingStep.hpp"

#include "core/editor/templates/TemplateLibrary.hpp"

namespace parlo {

std::string EditingStep::run(AIEditor& editor, AIEditor& fallback, const Transcript& transcript,
                             const OutputShape& shape, const Personalization& personalization,
                             Logger& logger, const std::function<void()>& modelAnswered) {
    try {
        std::string output = editor.edit(transcript, shape, personalization);
        // Called before the checks, so it also fires for an answer that is then rejected.
        if (modelAnswered) {
            modelAnswered();
        }
        if (TemplateLibrary::looksLikeRunawayExpansion(transcript.text, output) ||
            TemplateLibrary::containsInstructionEcho(output, shape.instruction)) {
            logger.log(
                "AI output unusable (runaway or instruction echo) — using deterministic clean");
            // The fallback's text is not checked again, and its errors propagate.
            output = fallback.edit(transcript, shape, personalization);
        }
        return output;
    } catch (const AIEditorError& error) {
        // Only `unavailable` falls through to the fallback below; every other kind is rethrown
        // unchanged.
        if (error.kind() != AIEditorError::Kind::unavailable) {
            throw;
        }
    }
    logger.log("Local model unavailable, falling back to deterministic editor");
    return fallback.edit(transcript, shape, personalization);
}

}  // namespace parlo
