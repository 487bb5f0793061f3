/*
 * Decodes a file to 16 kHz samples and transcribes them in one engine call. When an editor is
 * given, it then cleans the text in the Generic shape. cleanUp turns every editor failure, and
 * every empty or unusable answer, into the raw text plus a reason, so only decoding and
 * recognition errors escape run.
 */
#include "core/pipeline/FileTranscription.hpp"

#include "core/editor/AIEditorError.hpp"
#include "core/editor/templates/TemplateLibrary.hpp"
#include "core/stt/STTError.hpp"
#include "core/transcribe/FileTranscriber.hpp"

namespace parlo {

FileTranscription::Result FileTranscription::run(
    const std::filesystem::path& file, STTEngine& engine, AIEditor* cleanup,
    const ShapeStore& shapes, const std::function<void(std::size_t samples)>& decoded) {
    // At 16,000 samples per second, a one-second file yields 16,000 samples.
    const std::vector<float> samples = FileTranscriber::decodeToSamples(file, 16'000.0);
    if (decoded) {
        // Called before the empty check, so the caller sees a count of 0 just before noAudio is
        // thrown.
        decoded(samples.size());
    }
    if (samples.empty()) {
        throw STTError::noAudio();
    }
    Result result{engine.transcribe(samples), {}, {}};
    result.text = result.transcript.text;
    // An empty transcript is not sent to the editor: the text stays empty and no problem is
    // reported.
    if (cleanup != nullptr && !result.transcript.text.empty()) {
        Cleanup cleaned = cleanUp(result.transcript.text, *cleanup, shapes);
        result.text = std::move(cleaned.text);
        result.cleanupProblem = std::move(cleaned.problem);
    }
    return result;
}

FileTranscription::Cleanup FileTranscription::cleanUp(const std::string& text, AIEditor& editor,
                                                      const ShapeStore& shapes) {
    const auto generic = shapes.shape("generic");
    // Without the Generic shape there is no instruction to clean with. This is reported as a
    // problem, not thrown.
    if (!generic) {
        return {text, "the Generic shape is missing"};
    }
    std::string cleaned;
    try {
        cleaned = editor.edit(Transcript{text, {}}, *generic, Personalization::empty());
    } catch (const AIEditorError& error) {
        // A long file keeps its raw text rather than failing.
        return {text, error.kind() == AIEditorError::Kind::unavailable
                          ? "no local language model answered"
                          : "the language model failed: " + error.reason()};
    } catch (const std::exception& error) {
        return {text, std::string("the language model failed: ") + error.what()};
    }
    // An empty answer would replace the speech with nothing, so the raw text is kept.
    if (cleaned.empty()) {
        return {text, "the language model gave an empty answer"};
    }
    // The same two checks EditingStep applies, here measured against the Generic shape's
    // instruction.
    if (TemplateLibrary::looksLikeRunawayExpansion(text, cleaned) ||
        TemplateLibrary::containsInstructionEcho(cleaned, generic->instruction)) {
        return {text,
                "the language model's answer was unusable (far longer than the transcript, or "
                "its instructions repeated)"};
    }
    return {std::move(cleaned), std::nullopt};
}

}  // namespace parlo
