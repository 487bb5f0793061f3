#ifndef PARLO_TESTS_SUPPORT_X11WINDOWSTATE_HPP
#define PARLO_TESTS_SUPPORT_X11WINDOWSTATE_HPP

// Include it before the headers that undo Xlib's macros (XTestKeys.hpp).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <X11/Xatom.h>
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

// The window's title as the window manager reads it: _NET_WM_NAME, else WM_NAME.
inline std::string windowTitle(Display* display, Window window) {
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", 0);
    for (const Atom name : {netName, static_cast<Atom>(XA_WM_NAME)}) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* raw = nullptr;
        if (XGetWindowProperty(display, window, name, 0, 1024, 0, AnyPropertyType, &type, &format,
                               &count, &after, &raw) != Success ||
            raw == nullptr) {
            continue;
        }
        const std::unique_ptr<unsigned char, decltype(&XFree)> data(raw, &XFree);
        if (format == 8 && count > 0) {
            return std::string(reinterpret_cast<const char*>(raw), count);
        }
    }
    return {};
}

// A top-level window on screen with that title, or 0. Without a window manager the top-level
// windows are the root's children; under one, their frames are, with the window one level down.
inline Window viewableWindowTitled(Display* display, std::string_view title) {
    const auto children = [display](Window parent) {
        Window root = 0;
        Window up = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        std::vector<Window> found;
        if (XQueryTree(display, parent, &root, &up, &list, &count) != 0 && list != nullptr) {
            found.assign(list, list + count);
            XFree(list);
        }
        return found;
    };
    for (const Window top : children(DefaultRootWindow(display))) {
        std::vector<Window> candidates{top};
        const auto inner = children(top);
        candidates.insert(candidates.end(), inner.begin(), inner.end());
        for (const Window window : candidates) {
            if (isViewable(display, window) && windowTitle(display, window) == title) {
                return window;
            }
        }
    }
    return 0;
}

}  // namespace parlo::test

#endif
