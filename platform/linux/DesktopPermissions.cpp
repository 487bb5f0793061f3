#include "platform/linux/DesktopPermissions.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/linux/X11Display.hpp"

namespace parlo {

bool DesktopPermissions::xtestReachable(const std::optional<std::string>& display) {
    if (!display) {
        return false;
    }
    const X11Display connection = X11Display::open(display);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return connection &&
           XTestQueryExtension(connection.get(), &eventBase, &errorBase, &major, &minor) != 0;
}

bool DesktopPermissions::displayReachable(const std::optional<std::string>& display) {
    return display && static_cast<bool>(X11Display::open(display));
}

bool DesktopPermissions::accessibilityTrusted() {
    if (!noteReachable(displayReachable(display_))) {
        return false;
    }
    return xtestReachable(display_);
}

bool DesktopPermissions::inputMonitoringGranted() {
    return noteReachable(displayReachable(display_));
}

bool DesktopPermissions::noteReachable(bool reachable) {
    if (!reachable && !warned_.exchange(true)) {
        logger_.log(
            "Parlo: no X11 display — global shortcuts and typing need an X11 or XWayland session "
            "for now");
    }
    return reachable;
}

}  // namespace parlo
