#ifndef PARLO_PLATFORM_LINUX_X11DISPLAY_HPP
#define PARLO_PLATFORM_LINUX_X11DISPLAY_HPP

#include <memory>
#include <optional>
#include <string>

struct _XDisplay;  // Xlib's Display; its header stays out of ours (its macros clash with C++ code)

namespace parlo {

// One Xlib connection, closed when it goes. Each thread that talks to the X server uses a
// connection of its own. Every connection made here is covered by X11ErrorTrap's handler, so a
// protocol error never ends the process.
class X11Display {
  public:
    // nullopt: the display named by $DISPLAY. An empty connection when the server cannot be
    // reached (no X server, or a Wayland session without XWayland).
    static X11Display open(const std::optional<std::string>& name = std::nullopt);

    // $DISPLAY, or nullopt when it is unset or empty.
    static std::optional<std::string> nameFromEnvironment();

    _XDisplay* get() const { return display_.get(); }
    explicit operator bool() const { return display_ != nullptr; }

  private:
    struct Closer {
        void operator()(_XDisplay* display) const;
    };
    std::unique_ptr<_XDisplay, Closer> display_;
};

}  // namespace parlo

#endif
