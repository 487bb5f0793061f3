#ifndef PARLO_CORE_ACTIVATION_SHORTCUTLISTENER_HPP
#define PARLO_CORE_ACTIVATION_SHORTCUTLISTENER_HPP

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/activation/GlobalKeyboard.hpp"
#include "core/activation/GrabOutcome.hpp"
#include "core/activation/KeyboardTaskRelay.hpp"
#include "core/activation/ShortcutRegistry.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// The key-down stream of one named shortcut: grabs the recorded combination, grabs again when the
// recorded shortcut changes, lets go when it is cleared, and reports a combination that cannot be
// grabbed (log line and outcome) instead of failing silently.
// Create, use and destroy it on the keyboard's event thread.
class ShortcutListener {
  public:
    using OutcomeHandler = std::function<void(GrabOutcome)>;

    // `onPress` runs on the event thread for each press; `onOutcome` after every grab attempt.
    ShortcutListener(GlobalKeyboard& keyboard, ShortcutRegistry& registry, std::string name,
                     GlobalKeyboard::Task onPress, OutcomeHandler onOutcome, Logger& logger);
    ~ShortcutListener();
    ShortcutListener(const ShortcutListener&) = delete;
    ShortcutListener& operator=(const ShortcutListener&) = delete;

  private:
    void grabRecordedShortcut();
    void report(GrabOutcome outcome, const KeyCombination& combination);

    GlobalKeyboard& keyboard_;
    ShortcutRegistry& registry_;
    const std::string name_;
    GlobalKeyboard::Task onPress_;
    OutcomeHandler onOutcome_;
    Logger& logger_;

    std::optional<KeyCombination> grabbed_;
    std::shared_ptr<KeyboardTaskRelay> changes_;
    ShortcutRegistry::ObserverId observer_;
};

}  // namespace parlo

#endif
