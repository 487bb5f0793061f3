/*
 * Opens and closes Xlib connections with the error handler already in place, and reads $DISPLAY.
 */
#include "platform/linux/X11Display.hpp"

#include <cstdlib>

#include <X11/Xlib.h>

#include "platform/linux/X11ErrorTrap.hpp"

namespace parlo {

X11Display X11Display::open(const std::optional<std::string>& name) {
    // Must come first: its XInitThreads precedes every other Xlib call, and errors on the new
    // connection reach the recording handler.
    X11ErrorTrap::installHandler();
    X11Display display;
    display.display_.reset(XOpenDisplay(name ? name->c_str() : nullptr));
    return display;
}

std::optional<std::string> X11Display::nameFromEnvironment() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return std::nullopt;
    }
    return std::string(name);
}

void X11Display::Closer::operator()(_XDisplay* display) const {
    XCloseDisplay(display);
}

}  // namespace parlo
