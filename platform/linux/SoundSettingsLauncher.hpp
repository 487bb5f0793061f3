#ifndef PARLO_PLATFORM_LINUX_SOUNDSETTINGSLAUNCHER_HPP
#define PARLO_PLATFORM_LINUX_SOUNDSETTINGSLAUNCHER_HPP

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace parlo {

// Opens the desktop's sound settings, where a microphone is chosen, unmuted or turned up: the
// first of a few known programs found on the search path, started directly (no shell) in a
// session of its own so that it stays open whatever Parlo does.
class SoundSettingsLauncher {
  public:
    struct Program {
        std::string_view name;
        std::string_view argument;  // empty: none
    };
    // GNOME's, KDE's, then the desktop-neutral volume control.
    static constexpr std::array<Program, 3> programs{{
        {"gnome-control-center", "sound"},
        {"systemsettings", "kcm_pulseaudio"},
        {"pavucontrol", ""},
    }};

    struct Outcome {
        std::string started;  // the program's name; empty when none started
        std::string message;  // for the user when none started
    };

    // `searchPath` as in $PATH: folders separated by colons.
    explicit SoundSettingsLauncher(std::string searchPath) : searchPath_(std::move(searchPath)) {}
    // $PATH, or the usual system folders when it is unset.
    static SoundSettingsLauncher fromEnvironment();

    // Starts the first program present. One that is present but cannot start is passed over
    // for the next.
    Outcome open() const;

    // The executable `name` in the first folder of the search path that has it.
    std::optional<std::filesystem::path> find(std::string_view name) const;

  private:
    std::string searchPath_;
};

}  // namespace parlo

#endif
