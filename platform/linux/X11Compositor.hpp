#ifndef PARLO_PLATFORM_LINUX_X11COMPOSITOR_HPP
#define PARLO_PLATFORM_LINUX_X11COMPOSITOR_HPP

#include <optional>
#include <string>

namespace parlo {

// Whether a compositing manager runs on the display, i.e. whether transparent window pixels show
// what lies beneath (without one they come out black).
class X11Compositor {
  public:
    // nullopt: the display named by $DISPLAY. False when the display cannot be reached.
    static bool isRunning(const std::optional<std::string>& display = std::nullopt);
};

}  // namespace parlo

#endif
