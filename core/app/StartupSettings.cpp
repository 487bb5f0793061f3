/*
 * Installs the default dictation shortcut once per user, guarded by a settings flag.
 */
#include "core/app/StartupSettings.hpp"

#include "core/activation/DictationShortcut.hpp"
#include "core/activation/KeyCombination.hpp"

namespace parlo {

void StartupSettings::installDefaultShortcutOnce(UserDefaults& settings,
                                                 ShortcutRegistry& shortcuts) {
    if (settings.boolean(didInstallShortcutKey, false)) {
        return;
    }
    if (!shortcuts.isSet(DictationShortcut::name)) {
        if (const auto combination = KeyCombination::parse(DictationShortcut::defaultText)) {
            shortcuts.record(DictationShortcut::name, *combination);
        }
    }
    // Set even when a shortcut already existed or the default text failed to parse, so the check
    // never runs again.
    settings.set(didInstallShortcutKey, true);
}

}  // namespace parlo
