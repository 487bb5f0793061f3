#ifndef PARLO_TESTS_SUPPORT_XTESTPOINTER_HPP
#define PARLO_TESTS_SUPPORT_XTESTPOINTER_HPP

#include <memory>
#include <stdexcept>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace parlo::test {

// The test's own hand on the mouse of the X display, on a connection of its own.
class XTestPointer {
  public:
    XTestPointer() : display_(XOpenDisplay(nullptr)) {
        if (!display_) {
            throw std::runtime_error("no X display");
        }
    }

    // Moves the pointer to (x, y) of the screen and clicks the left button there.
    void click(int x, int y) {
        XTestFakeMotionEvent(display_.get(), -1, x, y, 0);
        XTestFakeButtonEvent(display_.get(), 1, 1, 0);
        XTestFakeButtonEvent(display_.get(), 1, 0, 0);
        XSync(display_.get(), 0);
    }

  private:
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
