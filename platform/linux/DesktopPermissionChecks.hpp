#ifndef PARLO_PLATFORM_LINUX_DESKTOPPERMISSIONCHECKS_HPP
#define PARLO_PLATFORM_LINUX_DESKTOPPERMISSIONCHECKS_HPP

#include <optional>
#include <string>

#include "core/permissions/PermissionChecks.hpp"

namespace parlo {

class UserDefaults;

// How this desktop answers the permissions screen. Nothing is granted per application here, so
// each check is "granted" or "unavailable":
// - microphone: a sound server answers and has a source that is not an output's monitor;
// - speech model: the system engine's model files are where the settings say;
// - accessibility: an X display with the XTEST extension is reachable, so Parlo can send keys.
class DesktopPermissionChecks {
  public:
    // `settings` must outlive every copy of the checks. `display` as
    // X11Display::nameFromEnvironment() gives it; `soundServer` empty: the user's default.
    static PermissionChecks make(const UserDefaults& settings, std::optional<std::string> display,
                                 std::string soundServer = {});
};

}  // namespace parlo

#endif
