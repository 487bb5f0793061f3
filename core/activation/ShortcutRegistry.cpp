/*
 * Keeps each shortcut as its portable text in defaults_ under the shortcut's name, so that
 * record() followed by shortcut() parses back an equal combination, while stored text that does
 * not parse reads as no shortcut.
 */
#include "core/activation/ShortcutRegistry.hpp"

#include <string>
#include <utility>

namespace parlo {

std::optional<KeyCombination> ShortcutRegistry::shortcut(std::string_view name) const {
    const std::optional<std::string> text = defaults_.string(name);
    if (!text) {
        return std::nullopt;
    }
    return KeyCombination::parse(*text);
}

void ShortcutRegistry::record(std::string_view name, const KeyCombination& combination) {
    defaults_.set(name, combination.portableText());
}

void ShortcutRegistry::clear(std::string_view name) {
    defaults_.remove(name);
}

ShortcutRegistry::ObserverId ShortcutRegistry::addObserver(std::string_view name,
                                                           std::function<void()> onChange) {
    // defaults_ reports changes to any key. The wrapper copies the name into a string, so the
    // caller's view need not outlive the observer, and it forwards only changes to that name.
    return defaults_.addObserver(
        [name = std::string(name), onChange = std::move(onChange)](std::string_view key) {
            if (key == name) {
                onChange();
            }
        });
}

void ShortcutRegistry::removeObserver(ObserverId id) {
    defaults_.removeObserver(id);
}

}  // namespace parlo
