/*
 * Answers the X11 permission questions by opening a fresh display connection on each call. The
 * static probes only test reachability. The two member questions also pass the result through
 * noteReachable, which logs at most one warning per object.
 */
#include "platform/linux/DesktopPermissions.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "platform/linux/X11Display.hpp"

namespace parlo {

namespace {

bool hasXTest(const X11Display& connection) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // A failed connection yields false without querying the extension.
    return connection &&
           XTestQueryExtension(connection.get(), &eventBase, &errorBase, &major, &minor) != 0;
}

// An unset display is never opened: XOpenDisplay would fall back to $DISPLAY.
X11Display connect(const std::optional<std::string>& display) {
    return display ? X11Display::open(display) : X11Display();
}

}  // namespace

bool DesktopPermissions::xtestReachable(const std::optional<std::string>& display) {
    return hasXTest(connect(display));
}

bool DesktopPermissions::displayReachable(const std::optional<std::string>& display) {
    return static_cast<bool>(connect(display));
}

bool DesktopPermissions::accessibilityTrusted() {
    const X11Display connection = connect(display_);
    // The reachability note comes first, so a missing display is logged. Short-circuiting then
    // skips the XTEST query on a null connection.
    return noteReachable(static_cast<bool>(connection)) && hasXTest(connection);
}

bool DesktopPermissions::inputMonitoringGranted() {
    return noteReachable(displayReachable(display_));
}

bool DesktopPermissions::noteReachable(bool reachable) {
    // The atomic exchange lets only the first failing probe log, even across threads.
    if (!reachable && !warned_.exchange(true)) {
        logger_.log(
            "Parlo: no X11 display — global shortcuts and typing need an X11 or XWayland session "
            "for now");
    }
    return reachable;
}

}  // namespace parlo
