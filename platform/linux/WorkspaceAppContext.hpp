#ifndef PARLO_PLATFORM_LINUX_WORKSPACEAPPCONTEXT_HPP
#define PARLO_PLATFORM_LINUX_WORKSPACEAPPCONTEXT_HPP

#include <optional>
#include <string>

#include "core/shape/AppContextProvider.hpp"

namespace parlo {

// Names the application of the active window: the window manager's _NET_ACTIVE_WINDOW (or the
// window with the keyboard focus, when no window manager publishes one), then the first of the
// window's _GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE and WM_CLASS class, looking up through
// its parents. Keeps no state: each call asks the X server afresh on a connection of its own.
class WorkspaceAppContext final : public AppContextProvider {
  public:
    explicit WorkspaceAppContext(std::optional<std::string> displayName = std::nullopt)
        : displayName_(std::move(displayName)) {}

    std::optional<std::string> currentBundleID() override;

  private:
    const std::optional<std::string> displayName_;
};

}  // namespace parlo

#endif
