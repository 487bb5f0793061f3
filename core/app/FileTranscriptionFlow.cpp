/*
 * Transcribes a chosen file off the calling thread. transcribe resets the Transcribe tab's state
 * and picks the engine synchronously. It then spawns a worker that runs FileTranscription and ends
 * in finish or fail. finish publishes the text, copies it to the clipboard and, when history is
 * on, stores a row. Any failure, including a missing engine, lands in fail as a failed status with
 * a user-facing message.
 */
#include "core/app/FileTranscriptionFlow.hpp"

#include <exception>

#include "core/app/DictationDelivery.hpp"
#include "core/pipeline/TranscribeErrorText.hpp"
#include "core/util/Uuid.hpp"

namespace parlo {

void FileTranscriptionFlow::transcribe(const std::filesystem::path& file, bool polish) {
    // The previous result is cleared and aiAvailable is read in the same edit.
    const bool aiAvailable = properties_.modify([&](AppStateEdit& edit) {
        edit.setTranscribeFileName(file.filename().string());
        edit.setTranscribeResult({});
        edit.setTranscribeStatus(FileTranscribeStatus::decoding());
        return edit.values().aiAvailable;
    });
    std::shared_ptr<STTEngine> engine;
    try {
        // Resolved on the calling thread, so an engine failure is reported before any worker
        // starts.
        engine = engines_.current();
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    const bool cleanup = polish && aiAvailable;
    // The engine's shared_ptr is copied into the task so the worker keeps it alive; the stop token
    // is unused.
    workers_.spawn([this, file, engine, cleanup](std::stop_token) { run(file, engine, cleanup); });
}

void FileTranscriptionFlow::run(const std::filesystem::path& file,
                                const std::shared_ptr<STTEngine>& engine, bool cleanup) {
    try {
        const auto result = FileTranscription::run(
            file, *engine, cleanup ? services_.editor.get() : nullptr, *services_.shapeStore,
            [this](std::size_t) {
                // The status becomes transcribing when the callback fires; its size argument is
                // ignored.
                properties_.modify([](AppStateEdit& edit) {
                    edit.setTranscribeStatus(FileTranscribeStatus::transcribing());
                });
            });
        finish(result);
    } catch (...) {
        fail(std::current_exception());
    }
}

void FileTranscriptionFlow::finish(const FileTranscription::Result& result) {
    // A cleanup problem is only logged; the uncleaned text is still shown and copied.
    if (result.cleanupProblem) {
        services_.logger->log("File transcription: the text is not cleaned up: " +
                              *result.cleanupProblem);
    }
    properties_.modify([&](AppStateEdit& edit) {
        edit.setTranscribeResult(result.text);
        edit.setTranscribeStatus(FileTranscribeStatus::done());
    });
    services_.pasteboard->clear();
    services_.pasteboard->setString(result.text);
    // Uses the same history setting as dictation, which is off when unset.
    if (!services_.settings->boolean(DictationDelivery::historyKey, false)) {
        return;
    }
    if (const auto store = services_.history->store()) {
        try {
            // A file has no bundle ID, so the shape fields are fixed to "file" and "File import".
            store->add(HistoryRecord{newUuidString(), services_.clock->now(), std::nullopt, "file",
                                     "File import", result.transcript.text, result.text});
            properties_.modify([](AppStateEdit& edit) { edit.noteRecordStored(); });
        } catch (const std::exception& error) {
            // The result is shown and copied all the same.
            services_.logger->log(std::string("History record not stored: ") + error.what());
        }
    }
}

void FileTranscriptionFlow::fail(const std::exception_ptr& error) {
    const std::string message = describeTranscribeError(error);
    properties_.modify([&](AppStateEdit& edit) {
        edit.setTranscribeStatus(FileTranscribeStatus::failed(message));
    });
}

}  // namespace parlo
