#ifndef PARLO_PLATFORM_LINUX_XDGAUTOSTARTLOGINITEM_HPP
#define PARLO_PLATFORM_LINUX_XDGAUTOSTARTLOGINITEM_HPP

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app/LoginItem.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// The login item as an XDG autostart entry named org.parlo.Parlo.desktop. The session starts the
// entry of the most important autostart folder that has one: <config home>/autostart, then
// <dir>/autostart for each system configuration folder in order (a package may install one
// there). Parlo starts at login while that entry neither hides itself (Hidden=true) nor is
// switched off by the desktop's startup-applications settings (X-GNOME-Autostart-enabled=false).
// Parlo writes only the user's folder: its own entry to register; to unregister, it removes that
// entry, or, when a system entry would then start Parlo, replaces it with a hidden one. A
// switched-off user entry is the user's and is left alone when Parlo unregisters.
class XdgAutostartLoginItem final : public LoginItem {
  public:
    // `configHome` is the XDG config folder (XdgPaths::configHome()), `systemConfigDirs` the
    // system's, most important first (XdgPaths::configDirsFromEnvironment()); `executable` is
    // what the entry starts, written so that the session runs exactly that file whatever its name.
    XdgAutostartLoginItem(std::filesystem::path configHome,
                          std::vector<std::filesystem::path> systemConfigDirs,
                          std::filesystem::path executable, Logger& logger);

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

    // The user's entry, the one Parlo writes.
    const std::filesystem::path& entryFile() const { return entryFile_; }

    // The running program's own file, for the entry to start: the one a package or an unpacked
    // archive installed, wherever that is.
    static std::filesystem::path runningExecutable();

    // The entry's Exec= value for `executable`: quoted as the desktop-entry rules require
    // whenever it holds a space or a character the launcher would read otherwise.
    static std::string execValue(const std::filesystem::path& executable);

  private:
    // The entry of the most important system folder that has one.
    std::optional<std::filesystem::path> systemEntry() const;

    std::filesystem::path entryFile_;
    std::vector<std::filesystem::path> systemEntryFiles_;  // most important first
    std::filesystem::path executable_;
    Logger& logger_;
};

}  // namespace parlo

#endif
