/*
 * Maps the exception of a failed dictation to the status text shown and the line logged. It
 * rethrows the stored exception and catches the known error types before std::exception and
 * finally anything else.
 */
#include "core/pipeline/DictationFailure.hpp"

#include "core/editor/AIEditorError.hpp"
#include "core/inject/InjectionError.hpp"
#include "core/pipeline/DictationStatus.hpp"
#include "core/stt/STTError.hpp"

namespace parlo {

// `error` must hold an exception, because rethrowing a null exception_ptr is undefined behaviour.
// Every catch returns, so the result comes from exactly one branch. The specific types are listed
// first so that their own texts take precedence over the generic "Pipeline error".
DictationFailure DictationFailure::from(const std::exception_ptr& error) {
    const auto make = [](std::string_view status, std::string line) {
        return DictationFailure{std::string(status), std::move(line)};
    };
    try {
        std::rethrow_exception(error);
    } catch (const STTError& stt) {
        // Three STT kinds send the user to the speech model and one to the permission; any other
        // kind, such as noAudio, resets the status to Idle and logs what().
        switch (stt.kind()) {
            case STTError::Kind::notAuthorized:
                return make(DictationStatus::speechPermissionNeeded,
                            "STT not authorized — grant in the desktop settings");
            case STTError::Kind::modelNotInstalled:
                return make(DictationStatus::speechModelNeeded,
                            "STT model not installed — install the pocketsphinx-en-us package or "
                            "choose a known Whisper model");
            case STTError::Kind::modelDamaged:
                // Only the damaged case appends the error's own reason to the log line.
                return make(DictationStatus::speechModelNeeded,
                            "STT model damaged — " + stt.reason());
            case STTError::Kind::unavailable:
                return make(DictationStatus::speechModelNeeded,
                            "STT unavailable — the Whisper pipeline failed to load");
            default:
                return make(DictationStatus::idle, "Pipeline error: " + std::string(stt.what()));
        }
    } catch (const InjectionError& injection) {
        return make(DictationStatus::injectFailed,
                    "Inject error: " + std::string(injection.what()));
    } catch (const AIEditorError& editor) {
        return make(DictationStatus::editorFailed, "Editor error: " + std::string(editor.what()));
    } catch (const std::exception& other) {
        return make(DictationStatus::idle, "Pipeline error: " + std::string(other.what()));
    } catch (...) {
        return make(DictationStatus::idle, "Pipeline error: unknown error");
    }
}

}  // namespace parlo
