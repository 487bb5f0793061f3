#include "platform/linux/X11Compositor.hpp"

#include <X11/Xlib.h>

#include "platform/linux/X11Display.hpp"

namespace parlo {

bool X11Compositor::isRunning(const std::optional<std::string>& display) {
    const X11Display connection = X11Display::open(display);
    if (!connection) {
        return false;
    }
    // Compositing managers own this selection for the screen they composite (EWMH).
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(connection.get()));
    const Atom selection = XInternAtom(connection.get(), name.c_str(), False);
    return XGetSelectionOwner(connection.get(), selection) != 0;
}

}  // namespace parlo
