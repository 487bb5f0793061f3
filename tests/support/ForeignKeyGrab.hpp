#ifndef PARLO_TESTS_SUPPORT_FOREIGNKEYGRAB_HPP
#define PARLO_TESTS_SUPPORT_FOREIGNKEYGRAB_HPP

#include <memory>
#include <stdexcept>

#include <X11/Xlib.h>

#include "core/activation/KeyCombination.hpp"
#include "platform/linux/X11KeyNames.hpp"
#include "platform/linux/X11ModifierMasks.hpp"

namespace parlo::test {

// Another X client that already receives one combination from every application, the way a
// desktop's own shortcut does: a passive grab on the root window, held while the object lives.
class ForeignKeyGrab {
  public:
    explicit ForeignKeyGrab(const KeyCombination& combination) : display_(XOpenDisplay(nullptr)) {
        if (!display_) {
            throw std::runtime_error("no X display");
        }
        const KeyCode keycode =
            XKeysymToKeycode(display_.get(), X11KeyNames::keysym(combination.key));
        if (keycode == 0) {
            throw std::runtime_error("the test keyboard has no key " + combination.key);
        }
        const unsigned int state = X11ModifierMasks::of(display_.get()).stateOf(combination);
        XGrabKey(display_.get(), keycode, state, DefaultRootWindow(display_.get()), 0,
                 GrabModeAsync, GrabModeAsync);
        XSync(display_.get(), 0);
    }

  private:
    struct Closer {
        void operator()(Display* display) const { XCloseDisplay(display); }  // ends the grab
    };
    std::unique_ptr<Display, Closer> display_;
};

}  // namespace parlo::test

// Xlib's macros for these names break GoogleTest's and Qt's identifiers of the same names
// (QEvent::KeyPress among them).
#undef Bool
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef None
#undef Status
#undef True
#undef False

#endif
