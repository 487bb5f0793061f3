/*
 * Picks the tray icon from the state's values, and maps each icon to a freedesktop theme icon
 * name. The checks run in a fixed order: accessibility trust first, then a denied microphone, then
 * recording.
 */
#include "core/view/TrayIcon.hpp"

#include "core/pipeline/DictationStatus.hpp"

namespace parlo {

TrayIcon trayIconFor(const AppStateValues& values) {
    if (!values.accessibilityTrusted) {
        return TrayIcon::warning;
    }
    if (values.micDenied) {
        return TrayIcon::microphoneOff;
    }
    if (values.status == DictationStatus::recording) {
        return TrayIcon::recording;
    }
    return TrayIcon::idle;
}

std::string_view themeIconName(TrayIcon icon) {
    switch (icon) {
        case TrayIcon::warning:
            return "dialog-warning";
        case TrayIcon::microphoneOff:
            return "microphone-sensitivity-muted";
        case TrayIcon::recording:
            return "media-record";
        case TrayIcon::idle:
            return "audio-input-microphone";
    }
    // Reached only for a value outside the four enumerators, which gets the idle icon's name.
    return "audio-input-microphone";
}

}  // namespace parlo
