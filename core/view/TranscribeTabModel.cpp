/*
 * Derives the Transcribe tab's display from the state's values. from maps the file transcription
 * status to one of four areas and its line of text, and decides whether files and the rewrite menu
 * are offered. Two helpers give the save dialog's proposed name and the line shown when saving
 * fails.
 */
#include "core/view/TranscribeTabModel.hpp"

#include <filesystem>

namespace parlo {

TranscribeTabModel TranscribeTabModel::from(const AppStateValues& values) {
    TranscribeTabModel model;
    const auto& status = values.transcribeStatus;
    const auto& fileName = values.transcribeFileName;
    // File choice and drops follow the status: they are refused for as long as it reports running.
    model.takesFiles = !status.isRunning();
    // Without a file name, the result header falls back to "Transcript".
    model.resultTitle = fileName.value_or("Transcript");
    switch (status.kind) {
        case FileTranscribeStatus::Kind::idle:
            model.area = Area::hint;
            model.statusText =
                "Or drop a file here. Supported: common audio (m4a, mp3, wav…) and video (mp4, "
                "mov) — the audio track is used.";
            break;
        case FileTranscribeStatus::Kind::decoding:
            model.area = Area::progress;
            model.statusText = "Decoding " + fileName.value_or("file") + "…";
            break;
        case FileTranscribeStatus::Kind::transcribing:
            model.area = Area::progress;
            model.statusText = "Transcribing… longer files take longer.";
            break;
        // statusText stays empty here, because the result area shows the transcript itself.
        case FileTranscribeStatus::Kind::done:
            model.area = Area::result;
            // Rewrite is offered only when AI is available and the transcript is not empty.
            model.offersRewrite = values.aiAvailable && !values.transcribeResult.empty();
            break;
        case FileTranscribeStatus::Kind::failed:
            model.area = Area::failure;
            model.statusText = status.message;
            break;
    }
    return model;
}

// The stem drops the directory and only the last extension: "/a/talk.final.m4a" gives
// "talk.final.txt".
std::string TranscribeTabModel::proposedSaveName(const std::optional<std::string>& fileName) {
    const std::string stem =
        fileName ? std::filesystem::path(*fileName).stem().string() : std::string();
    // With no file name, or an empty stem, the name is "transcript.txt".
    return (stem.empty() ? std::string("transcript") : stem) + ".txt";
}

std::string TranscribeTabModel::saveFailureText(std::string_view reason) {
    return "Couldn't save the transcript (" + std::string(reason) + ").";
}

}  // namespace parlo
