/*
 * Rethrows the stored exception and turns its type and kind into one user-facing sentence. File
 * errors are checked first, then speech errors, then any other exception.
 */
#include "core/pipeline/TranscribeErrorText.hpp"

#include "core/stt/STTError.hpp"
#include "core/transcribe/FileTranscribeError.hpp"

namespace parlo {

std::string describeTranscribeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const FileTranscribeError& file) {
        // Only a missing audio track gets its own sentence; every other file error shows its
        // reason in parentheses.
        if (file.kind() == FileTranscribeError::Kind::noAudioTrack) {
            return "That file has no audio track.";
        }
        return "Couldn't read the file (" + file.reason() + ").";
    } catch (const STTError& stt) {
        switch (stt.kind()) {
            case STTError::Kind::modelNotInstalled:
                return "The speech model isn't installed yet — dictate once, or install it in the "
                       "STT tab.";
            case STTError::Kind::modelDamaged:
                // The damaged model's reason is shown as the whole sentence, with no prefix.
                return stt.reason();
            case STTError::Kind::notAuthorized:
                return "Speech Recognition permission is needed (desktop settings).";
            case STTError::Kind::noAudio:
                return "No audio was found in the file.";
            // Other STT kinds, such as unavailable, show what() behind the generic prefix.
            default:
                return "Transcription failed: " + std::string(stt.what());
        }
    } catch (const std::exception& other) {
        return "Transcription failed: " + std::string(other.what());
    } catch (...) {
        return "Transcription failed: unknown error";
    }
}

}  // namespace parlo
