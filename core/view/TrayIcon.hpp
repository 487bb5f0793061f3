#ifndef PARLO_CORE_VIEW_TRAYICON_HPP
#define PARLO_CORE_VIEW_TRAYICON_HPP

#include <string_view>

#include "core/app/AppStateValues.hpp"

namespace parlo {

// What the tray icon shows; the first condition that holds wins, so a missing permission stays
// visible even while recording.
enum class TrayIcon {
    warning,        // typing into other applications failed
    microphoneOff,  // no microphone answered
    recording,
    idle,
};

TrayIcon trayIconFor(const AppStateValues& values);
// The freedesktop icon name the desktop's theme is asked for first.
std::string_view themeIconName(TrayIcon icon);

}  // namespace parlo

#endif
