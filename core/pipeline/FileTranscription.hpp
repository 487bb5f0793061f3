#ifndef PARLO_CORE_PIPELINE_FILETRANSCRIPTION_HPP
#define PARLO_CORE_PIPELINE_FILETRANSCRIPTION_HPP

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/editor/AIEditor.hpp"
#include "core/shape/ShapeStore.hpp"
#include "core/stt/STTEngine.hpp"
#include "core/stt/Transcript.hpp"

namespace parlo {

// One audio or video file to text: its first audio track decoded to 16 kHz mono, recognised by
// the engine in one call, then optionally cleaned up by the editor in the Generic shape without
// glossary or snippets. Shared by the Transcribe tab and `parlo transcribe`. Blocks; run it off
// the GUI thread.
class FileTranscription {
  public:
    struct Result {
        Transcript transcript;
        std::string text;  // the cleaned-up text, or the transcript's text
        // Why a cleanup that was asked for kept the transcript's text, in words for the user.
        std::optional<std::string> cleanupProblem;
    };
    struct Cleanup {
        std::string text;
        std::optional<std::string> problem;
    };

    // `cleanup` is the editor to clean up with, or null for none. A failed, empty or unusable
    // cleanup (much longer than the transcript, or an echo of its instruction: the checks that
    // guard a dictation) keeps the transcript's text and says why; it is not an error. `decoded`
    // runs between decoding and recognition with the number of samples. Throws FileTranscribeError,
    // STTError::noAudio when the track decodes to nothing, or the engine's errors.
    static Result run(const std::filesystem::path& file, STTEngine& engine, AIEditor* cleanup,
                      const ShapeStore& shapes,
                      const std::function<void(std::size_t samples)>& decoded);

    static Cleanup cleanUp(const std::string& text, AIEditor& editor, const ShapeStore& shapes);
};

}  // namespace parlo

#endif
