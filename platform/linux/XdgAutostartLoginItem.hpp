#ifndef PARLO_PLATFORM_LINUX_XDGAUTOSTARTLOGINITEM_HPP
#define PARLO_PLATFORM_LINUX_XDGAUTOSTARTLOGINITEM_HPP

#include <filesystem>
#include <string>

#include "core/app/LoginItem.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// The login item as an XDG autostart entry, <config>/autostart/org.parlo.Parlo.desktop, which
// every freedesktop session starts at login. Parlo's entry is enabled while that file exists and
// neither hides itself (Hidden=true) nor is switched off by the desktop's startup-applications
// settings (X-GNOME-Autostart-enabled=false); such a switched-off entry is the user's and is
// left alone when Parlo unregisters.
class XdgAutostartLoginItem final : public LoginItem {
  public:
    // `configHome` is the XDG config folder (XdgPaths::configHome()); `executable` is what the
    // entry starts, written so that the session runs exactly that file whatever its name.
    XdgAutostartLoginItem(std::filesystem::path configHome, std::filesystem::path executable,
                          Logger& logger);

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

    const std::filesystem::path& entryFile() const { return entryFile_; }

    // The running program's own file, for the entry to start: the one a package or an unpacked
    // archive installed, wherever that is.
    static std::filesystem::path runningExecutable();

    // The entry's Exec= value for `executable`: quoted as the desktop-entry rules require
    // whenever it holds a space or a character the launcher would read otherwise.
    static std::string execValue(const std::filesystem::path& executable);

  private:
    std::filesystem::path entryFile_;
    std::filesystem::path executable_;
    Logger& logger_;
};

}  // namespace parlo

#endif
