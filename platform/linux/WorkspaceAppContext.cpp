/*
 * Names the application of the window the user works in, on a new X connection for each call.
 * currentBundleID keeps an error trap for the whole query, takes the active window, then climbs
 * through its parents until one yields an identifier. applicationIDOf reads identifiers through
 * bytesOf, preferring toolkit properties over the WM_CLASS class, and parentOf ends the climb at
 * the root.
 */
#include "platform/linux/WorkspaceAppContext.hpp"

#include <memory>
#include <string_view>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "platform/linux/X11Display.hpp"
#include "platform/linux/X11ErrorTrap.hpp"

namespace parlo {
namespace {

struct XFreeDeleter {
    void operator()(void* data) const { XFree(data); }
};

// The raw bytes of a window property of 8-bit items; nullopt when absent or unreadable (a window
// that closed a moment ago is an error the trap swallows).
std::optional<std::string> bytesOf(Display* display, Window window, const char* name) {
    // With only_if_exists set, an atom no client ever interned comes back as None, and no property
    // request is sent at all.
    const Atom property = XInternAtom(display, name, True);
    if (property == None) {
        return std::nullopt;  // nobody ever set such a property
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* raw = nullptr;
    // The length is counted in 4-byte units, so at most 16384 bytes are read and a longer value
    // comes back cut short.
    const int status =
        XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type,
                           &format, &count, &remaining, &raw);
    // Taken into ownership before any check, so the buffer is freed on every return path, failures
    // included.
    const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (status != Success || type == None || format != 8 || !data) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(data.get()), count);
}

std::optional<Window> activeWindow(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* raw = nullptr;
        // A property of any other type still returns Success but reports its real type, fails the
        // check below and falls through to the input focus.
        const int status = XGetWindowProperty(display, root, property, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &remaining, &raw);
        const std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
        if (status == Success && type == XA_WINDOW && format == 32 && count == 1 && data) {
            // 32-bit items come back as longs.
            const Window window = *reinterpret_cast<const unsigned long*>(data.get());
            if (window != None) {
                return window;
            }
            return std::nullopt;  // the window manager says nothing is active
        }
    }
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // PointerRoot or the root means no particular window holds the focus, so there is no
    // application to name.
    if (focus == None || focus == PointerRoot || focus == root) {
        return std::nullopt;
    }
    return focus;
}

std::optional<std::string> applicationIDOf(Display* display, Window window) {
    for (const char* name : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        if (auto id = bytesOf(display, window, name); id && !id->empty()) {
            // Property values may carry trailing NUL bytes, and stripping them leaves only the
            // identifier's characters.
            while (!id->empty() && id->back() == '\0') {
                id->pop_back();
            }
            return id;
        }
    }
    // WM_CLASS holds "instance\0class\0"; the class names the application.
    if (const auto wmClass = bytesOf(display, window, "WM_CLASS")) {
        const std::string_view both(*wmClass);
        const auto separator = both.find('\0');
        if (separator != std::string_view::npos) {
            std::string_view applicationClass = both.substr(separator + 1);
            // For "xterm\0XTerm\0" this yields "XTerm". When there is no second NUL, find returns
            // npos and the rest of the value is kept.
            applicationClass = applicationClass.substr(0, applicationClass.find('\0'));
            if (!applicationClass.empty()) {
                return std::string(applicationClass);
            }
        }
    }
    return std::nullopt;
}

std::optional<Window> parentOf(Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status status = XQueryTree(display, window, &root, &parent, &children, &count);
    const std::unique_ptr<Window, XFreeDeleter> owned(children);
    // A status of 0 means the query failed, for example because the window has closed. Stopping
    // below the root keeps the climb among the application's own windows.
    if (status == 0 || parent == None || parent == root) {
        return std::nullopt;
    }
    return parent;
}

}  // namespace

std::optional<std::string> WorkspaceAppContext::currentBundleID() {
    const X11Display display = X11Display::open(displayName_);
    if (!display) {
        return std::nullopt;
    }
    Display* x = display.get();
    // Alive until the function returns, so errors from windows that close during the climb are
    // recorded instead of ending the process.
    X11ErrorTrap trap(x);
    std::optional<Window> window = activeWindow(x);
    // The focus may rest on a child of the application's top-level window.
    for (int depth = 0; window && depth < 32; ++depth) {
        if (auto id = applicationIDOf(x, *window)) {
            return id;
        }
        window = parentOf(x, *window);
    }
    return std::nullopt;
}

}  // namespace parlo
