#ifndef PARLO_TESTS_SUPPORT_X11WINDOWSTATE_HPP
#define PARLO_TESTS_SUPPORT_X11WINDOWSTATE_HPP

// Include it before the headers that undo Xlib's macros (XTestKeys.hpp).
#include <X11/Xlib.h>

namespace parlo::test {

// What the X server says of a window, as a user would see it: whether it is on screen.
inline bool isViewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// The window that has the keyboard focus of the display.
inline Window focusedWindow(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

}  // namespace parlo::test

#endif
