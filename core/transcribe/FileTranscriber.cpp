/*
 * Turns a media file into a transcript: MediaDecoder decodes it under the transcription limits to
 * mono floats, and an empty result is refused before any engine sees it.
 */
#include "core/transcribe/FileTranscriber.hpp"

#include "core/stt/STTError.hpp"
#include "core/transcribe/MediaDecoder.hpp"

namespace parlo {

std::vector<float> FileTranscriber::decodeToSamples(const std::filesystem::path& file,
                                                    double targetSampleRate) {
    return MediaDecoder(file, MediaLimits::forTranscription()).decodeAll(targetSampleRate);
}

Transcript FileTranscriber::transcribe(const std::filesystem::path& file, STTEngine& engine) {
    const std::vector<float> samples = decodeToSamples(file, 16'000.0);
    // Checked here so an empty track fails the same way whatever engine is passed.
    if (samples.empty()) {
        throw STTError::noAudio();
    }
    return engine.transcribe(samples);
}

}  // namespace parlo
