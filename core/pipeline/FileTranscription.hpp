#ifndef PARLO_CORE_PIPELINE_FILETRANSCRIPTION_HPP
#define PARLO_CORE_PIPELINE_FILETRANSCRIPTION_HPP

#include <cstddef>
#include <filesystem>
#include <functional>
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
    };

    // `cleanup` is the editor to clean up with, or null for none. A failed or empty cleanup keeps
    // the transcript's text; it is not an error. `decoded` runs between decoding and recognition
    // with the number of samples. Throws FileTranscribeError, STTError::noAudio when the track
    // decodes to nothing, or the engine's errors.
    static Result run(const std::filesystem::path& file, STTEngine& engine, AIEditor* cleanup,
                      const ShapeStore& shapes,
                      const std::function<void(std::size_t samples)>& decoded);

    static std::string cleanUp(const std::string& text, AIEditor& editor, const ShapeStore& shapes);
};

}  // namespace parlo

#endif
