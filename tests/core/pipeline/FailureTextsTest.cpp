// The fixed texts a failed dictation or file transcription shows.

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/editor/AIEditorError.hpp"
#include "core/inject/InjectionError.hpp"
#include "core/pipeline/DictationFailure.hpp"
#include "core/pipeline/TranscribeErrorText.hpp"
#include "core/stt/STTError.hpp"
#include "core/transcribe/FileTranscribeError.hpp"

namespace parlo {
namespace {

// Wraps an error value as a thrown exception, the form DictationFailure::from and
// describeTranscribeError take.
template <typename Error>
std::exception_ptr thrown(Error error) {
    return std::make_exception_ptr(std::move(error));
}

TEST(DictationFailure, MapsEachErrorToItsStatusAndLogLine) {
    struct Case {
        std::exception_ptr error;
        const char* status;
        const char* logLine;
    };
    // Permission and model errors map to statuses that name what is needed. noAudio and
    // engineFailed fall back to "Idle" with a "Pipeline error:" log line carrying the error's own
    // description. modelDamaged appends its message after the dash.
    const Case cases[] = {
        {thrown(STTError::notAuthorized()), "Speech permission needed",
         "STT not authorized — grant in the desktop settings"},
        {thrown(STTError::modelNotInstalled()), "Speech model needed",
         "STT model not installed — install the pocketsphinx-en-us package or choose a known "
         "Whisper model"},
        {thrown(STTError::modelDamaged("The speech model file /m/en-us/mdef is damaged.")),
         "Speech model needed",
         "STT model damaged — The speech model file /m/en-us/mdef is damaged."},
        {thrown(STTError::unavailable()), "Speech model needed",
         "STT unavailable — the Whisper pipeline failed to load"},
        {thrown(STTError::noAudio()), "Idle", "Pipeline error: noAudio"},
        {thrown(STTError::engineFailed("no input")), "Idle",
         "Pipeline error: engineFailed(reason: \"no input\")"},
        {thrown(InjectionError::allStrategiesFailed()), "Inject failed",
         "Inject error: allStrategiesFailed"},
        {thrown(AIEditorError::modelFailed("HTTP 500")), "Editor failed",
         "Editor error: modelFailed(reason: \"HTTP 500\")"},
        {thrown(std::runtime_error("disk full")), "Idle", "Pipeline error: disk full"},
        {std::make_exception_ptr(42), "Idle", "Pipeline error: unknown error"},
    };
    for (const Case& c : cases) {
        const DictationFailure failure = DictationFailure::from(c.error);
        // The log line is streamed so a failing status check names its case.
        EXPECT_EQ(failure.status, c.status) << c.logLine;
        EXPECT_EQ(failure.logLine, c.logLine);
    }
}

TEST(TranscribeErrorText, SaysWhatWentWrongWithTheFile) {
    struct Case {
        std::exception_ptr error;
        const char* message;
    };
    // Errors specific to files get their own sentences, and modelDamaged passes its message
    // through unchanged. engineFailed and any other exception get the "Transcription failed: "
    // prefix before their description.
    const Case cases[] = {
        {thrown(FileTranscribeError::unreadable("Invalid data found when processing input")),
         "Couldn't read the file (Invalid data found when processing input)."},
        {thrown(FileTranscribeError::noAudioTrack()), "That file has no audio track."},
        {thrown(STTError::modelNotInstalled()),
         "The speech model isn't installed yet — dictate once, or install it in the STT tab."},
        {thrown(STTError::modelDamaged("The speech model file /m/en-us/mdef is damaged.")),
         "The speech model file /m/en-us/mdef is damaged."},
        {thrown(STTError::notAuthorized()),
         "Speech Recognition permission is needed (desktop settings)."},
        {thrown(STTError::noAudio()), "No audio was found in the file."},
        {thrown(STTError::engineFailed("decoder")),
         "Transcription failed: engineFailed(reason: \"decoder\")"},
        {thrown(std::runtime_error("Whisper model download failed: HTTP 404")),
         "Transcription failed: Whisper model download failed: HTTP 404"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describeTranscribeError(c.error), c.message);
    }
}

}  // namespace
}  // namespace parlo
