#ifndef PARLO_CORE_ACTIVATION_SHORTCUTREGISTRY_HPP
#define PARLO_CORE_ACTIVATION_SHORTCUTREGISTRY_HPP

#include <functional>
#include <optional>
#include <string_view>

#include "core/activation/KeyCombination.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

// Named global shortcuts, kept in the user's settings as portable key-sequence text under the
// shortcut's name, so a change raises the settings' change notification like any other setting.
// Safe to use from any thread. The key-down stream of a shortcut is ShortcutListener's job.
class ShortcutRegistry {
  public:
    using ObserverId = UserDefaults::ObserverId;

    explicit ShortcutRegistry(UserDefaults& defaults) : defaults_(defaults) {}

    // The recorded combination; nullopt when none is recorded or the stored text is not one.
    std::optional<KeyCombination> shortcut(std::string_view name) const;
    bool isSet(std::string_view name) const { return shortcut(name).has_value(); }

    void record(std::string_view name, const KeyCombination& combination);
    void clear(std::string_view name);

    // Calls `onChange` after every change of the named shortcut, on the thread that made or
    // noticed the change. A callback may still run once just after removeObserver() returns.
    ObserverId addObserver(std::string_view name, std::function<void()> onChange);
    void removeObserver(ObserverId id);

  private:
    UserDefaults& defaults_;
};

}  // namespace parlo

#endif
