#ifndef PARLO_CORE_APP_STARTUPSETTINGS_HPP
#define PARLO_CORE_APP_STARTUPSETTINGS_HPP

#include <string_view>

#include "core/activation/ShortcutRegistry.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// The settings chores of every launch.
class StartupSettings {
  public:
    static constexpr std::string_view didInstallShortcutKey = "didInstallDefaultDictationShortcut";
    // Settings of earlier versions, removed at every launch.
    static constexpr std::string_view legacyActivationKey = "activationKey";
    static constexpr std::string_view legacyPromptsKey = "editorCustomPrompts";

    // Records Ctrl+Super+R as the dictation shortcut the first time Parlo runs for this user, and
    // never again: not over a shortcut the user chose, and not after the user cleared it.
    static void installDefaultShortcutOnce(UserDefaults& settings, ShortcutRegistry& shortcuts);
};

}  // namespace parlo

#endif
