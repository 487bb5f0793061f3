#ifndef PARLO_PLATFORM_LINUX_DESKTOPPERMISSIONS_HPP
#define PARLO_PLATFORM_LINUX_DESKTOPPERMISSIONS_HPP

#include <atomic>
#include <optional>
#include <string>

#include "core/util/Logger.hpp"

namespace parlo {

// What the desktop lets Parlo do. On X11 nothing is granted per application: typing into other
// applications ("accessibility") needs an X display with the XTEST extension, and watching the
// shortcut ("input monitoring") needs an X display. A session without one (pure Wayland) gets
// "not trusted" from both, and one clear log line the first time a probe finds no display.
class DesktopPermissions {
  public:
    // `display` as X11Display::nameFromEnvironment() gives it: nullopt when there is none.
    DesktopPermissions(Logger& logger, std::optional<std::string> display)
        : logger_(logger), display_(std::move(display)) {}

    bool accessibilityTrusted();
    bool inputMonitoringGranted();

    // The same questions without logging, for the probe process (`parlo --ax-probe`).
    static bool xtestReachable(const std::optional<std::string>& display);
    static bool displayReachable(const std::optional<std::string>& display);

  private:
    bool noteReachable(bool reachable);

    Logger& logger_;
    const std::optional<std::string> display_;
    std::atomic<bool> warned_{false};
};

}  // namespace parlo

#endif
