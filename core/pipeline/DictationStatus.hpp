#ifndef PARLO_CORE_PIPELINE_DICTATIONSTATUS_HPP
#define PARLO_CORE_PIPELINE_DICTATIONSTATUS_HPP

#include <string_view>

namespace parlo {

// The status line of the dictation. The texts are compared by value (the permission gate, the
// level relay, the menu's icon), so they are spelled here once.
struct DictationStatus {
    static constexpr std::string_view idle = "Idle";
    static constexpr std::string_view permissionNeeded = "Permission needed";
    static constexpr std::string_view preparing = "Preparing…";
    static constexpr std::string_view modelDownloading = "Model downloading…";
    static constexpr std::string_view microphoneUnavailable = "Microphone unavailable";
    static constexpr std::string_view recording = "Recording";
    static constexpr std::string_view transcribing = "Transcribing";
    static constexpr std::string_view editing = "Editing";
    static constexpr std::string_view injecting = "Injecting";
    static constexpr std::string_view couldNotPaste = "Couldn't paste — see menu";
    static constexpr std::string_view speechPermissionNeeded = "Speech permission needed";
    static constexpr std::string_view speechModelNeeded = "Speech model needed";
    static constexpr std::string_view injectFailed = "Inject failed";
    static constexpr std::string_view editorFailed = "Editor failed";
};

}  // namespace parlo

#endif
