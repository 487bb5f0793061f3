#ifndef PARLO_CORE_TRANSCRIBE_FILETRANSCRIBER_HPP
#define PARLO_CORE_TRANSCRIBE_FILETRANSCRIBER_HPP

#include <filesystem>
#include <vector>

#include "core/stt/STTEngine.hpp"
#include "core/stt/Transcript.hpp"

namespace parlo {

// Transcription of audio and video files. Calls block; run them off the GUI thread.
class FileTranscriber {
  public:
    // The whole first audio track of `file` as mono floats at `targetSampleRate`; possibly
    // empty (a file whose audio track holds nothing). Throws FileTranscribeError.
    static std::vector<float> decodeToSamples(const std::filesystem::path& file,
                                              double targetSampleRate);
    // Decodes at 16 kHz and recognises the result with `engine`. Throws FileTranscribeError,
    // STTError::noAudio when the track decodes to nothing, or the engine's errors.
    static Transcript transcribe(const std::filesystem::path& file, STTEngine& engine);
};

}  // namespace parlo

#endif
