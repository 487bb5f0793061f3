#ifndef PARLO_CORE_VIEW_TRANSCRIBETABMODEL_HPP
#define PARLO_CORE_VIEW_TRANSCRIBETABMODEL_HPP

#include <optional>
#include <string>
#include <string_view>

#include "core/app/AppStateValues.hpp"

namespace parlo {

// What the Transcribe tab shows for the state's values, as plain data: which status area is up,
// its line of text, and which controls are offered.
struct TranscribeTabModel {
    // The part of the tab below the toggle that shows the file transcription's status.
    enum class Area { hint, progress, result, failure };

    Area area = Area::hint;
    std::string statusText;      // the hint, the progress line or the failure message
    bool takesFiles = true;      // the file button is enabled and a dropped file is taken
    std::string resultTitle;     // the result's header
    bool offersRewrite = false;  // the "Rewrite →" menu is shown

    static TranscribeTabModel from(const AppStateValues& values);

    // The name the save dialog proposes for the transcript of `fileName`.
    static std::string proposedSaveName(const std::optional<std::string>& fileName);
    // What the tab says when the transcript could not be written; `reason` is the system's.
    static std::string saveFailureText(std::string_view reason);

    static constexpr std::string_view title = "Transcribe a file";
    static constexpr std::string_view caption =
        "Import an audio or video file and transcribe it entirely on this computer, using your "
        "selected speech engine (STT tab).";
    static constexpr std::string_view chooseButton = "Choose audio/video file…";
    static constexpr std::string_view polishToggle = "Clean up with AI";
    static constexpr std::string_view polishExplanation =
        "Run the transcript through on-device AI cleanup (filler removal, punctuation). Best for "
        "shorter files; long files keep the raw text. Requires a local AI model.";
    static constexpr std::string_view copiedNote = "Copied to clipboard";
    // The open dialog's filters: what FFmpeg commonly reads, audio and video together first.
    static constexpr std::string_view openFilters =
        "Audio and video files (*.m4a *.mp3 *.wav *.flac *.ogg *.oga *.opus *.aac *.aif *.aiff "
        "*.wma *.amr *.mp4 *.m4v *.mov *.mkv *.webm *.avi *.mpg *.mpeg *.3gp);;"
        "Audio files (*.m4a *.mp3 *.wav *.flac *.ogg *.oga *.opus *.aac *.aif *.aiff *.wma "
        "*.amr);;"
        "Video files (*.mp4 *.m4v *.mov *.mkv *.webm *.avi *.mpg *.mpeg *.3gp)";
    static constexpr std::string_view saveFilter = "Plain text (*.txt)";
};

}  // namespace parlo

#endif
