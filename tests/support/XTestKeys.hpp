#ifndef PARLO_TESTS_SUPPORT_XTESTKEYS_HPP
#define PARLO_TESTS_SUPPORT_XTESTKEYS_HPP

#include <memory>
#include <stdexcept>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace parlo::test {

// The test's own hands on the keyboard of the X display: chords pressed in order and released in
// reverse, on a connection of their own.
class XTestKeys {
  public:
    XTestKeys() : display_(XOpenDisplay(nullptr)) {
        if (!display_) {
            throw std::runtime_error("no X display");
        }
    }

    // Presses every keysym in order, then releases them in reverse order.
    void chord(const std::vector<KeySym>& keysyms) {
        for (const KeySym keysym : keysyms) {
            XTestFakeKeyEvent(display_.get(), keycode(keysym), 1, 0);
        }
        for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it) {
            XTestFakeKeyEvent(display_.get(), keycode(*it), 0, 0);
        }
        XSync(display_.get(), 0);
    }
    void tap(KeySym keysym) { chord({keysym}); }

    // Locks or unlocks Caps Lock, as its key would.
    void setCapsLock(bool on) {
        XkbLockModifiers(display_.get(), XkbUseCoreKbd, LockMask, on ? LockMask : 0);
        XSync(display_.get(), 0);
    }

    Display* display() const { return display_.get(); }

  private:
    KeyCode keycode(KeySym keysym) {
        const KeyCode code = XKeysymToKeycode(display_.get(), keysym);
        if (code == 0) {
            throw std::runtime_error("the test keyboard has no such key");
        }
        return code;
    }

    struct Closer {
        void operator()(Display* display) const { XCloseDisplay(display); }
    };
    std::unique_ptr<Display, Closer> display_;
};

}  // namespace parlo::test

// Xlib's macros for these names break GoogleTest's identifiers of the same names.
#undef Bool
#undef None
#undef Status
#undef True
#undef False

#endif
