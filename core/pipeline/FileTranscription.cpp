#include "core/pipeline/FileTranscription.hpp"

#include "core/stt/STTError.hpp"
#include "core/transcribe/FileTranscriber.hpp"

namespace parlo {

FileTranscription::Result FileTranscription::run(
    const std::filesystem::path& file, STTEngine& engine, AIEditor* cleanup,
    const ShapeStore& shapes, const std::function<void(std::size_t samples)>& decoded) {
    const std::vector<float> samples = FileTranscriber::decodeToSamples(file, 16'000.0);
    if (decoded) {
        decoded(samples.size());
    }
    if (samples.empty()) {
        throw STTError::noAudio();
    }
    Result result{engine.transcribe(samples), {}};
    result.text = cleanup != nullptr && !result.transcript.text.empty()
                      ? cleanUp(result.transcript.text, *cleanup, shapes)
                      : result.transcript.text;
    return result;
}

std::string FileTranscription::cleanUp(const std::string& text, AIEditor& editor,
                                       const ShapeStore& shapes) {
    const auto generic = shapes.shape("generic");
    if (!generic) {
        return text;
    }
    try {
        std::string cleaned = editor.edit(Transcript{text, {}}, *generic, Personalization::empty());
        return cleaned.empty() ? text : cleaned;
    } catch (const std::exception&) {
        return text;  // a long file keeps its raw text rather than failing
    }
}

}  // namespace parlo
