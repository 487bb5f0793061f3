#ifndef PARLO_CORE_ACTIVATION_SHORTCUTHOTKEYMONITOR_HPP
#define PARLO_CORE_ACTIVATION_SHORTCUTHOTKEYMONITOR_HPP

#include <atomic>
#include <memory>

#include "core/activation/DictationActivationState.hpp"
#include "core/activation/DictationGesture.hpp"
#include "core/activation/EscTap.hpp"
#include "core/activation/GlobalKeyboard.hpp"
#include "core/activation/GrabOutcome.hpp"
#include "core/activation/HotkeyMonitor.hpp"
#include "core/activation/ShortcutListener.hpp"
#include "core/activation/ShortcutRegistry.hpp"
#include "core/util/Logger.hpp"

namespace parlo {

// The application's hotkey monitor: presses of the dictation shortcut go through the activation
// state machine, and from a `pressed` until the next event (or disarmEsc()) Esc is taken away from
// the focused application and finishes the dictation.
//
// All state lives on the keyboard's event thread: start(), stop() and disarmEsc() may be called
// from any thread and only schedule work there, so they return before it is done; the shortcut
// and Esc handlers hop there too, so gestures are applied one at a time in arrival order.
class ShortcutHotkeyMonitor final : public HotkeyMonitor {
  public:
    ShortcutHotkeyMonitor(std::unique_ptr<GlobalKeyboard> keyboard, ShortcutRegistry& registry,
                          Logger& logger);
    ~ShortcutHotkeyMonitor() override;
    ShortcutHotkeyMonitor(const ShortcutHotkeyMonitor&) = delete;
    ShortcutHotkeyMonitor& operator=(const ShortcutHotkeyMonitor&) = delete;

    Channel<HotkeyEvent>& events() override { return events_; }
    // Never throws; a second call keeps the one listener.
    void start() override;
    void stop() override;
    void disarmEsc() override;
    void perform(DictationGesture gesture) override;

    // The latest attempt to grab the dictation shortcut, readable from any thread.
    GrabOutcome shortcutGrab() const { return shortcutGrab_.load(); }

  private:
    void beginListening();
    void handle(DictationGesture gesture);
    void dropEscTap();

    ShortcutRegistry& registry_;
    Logger& logger_;
    Channel<HotkeyEvent> events_;
    std::atomic<GrabOutcome> shortcutGrab_{GrabOutcome::notGrabbed};

    // Event thread only.
    DictationActivationState state_;
    std::unique_ptr<EscTap> escTap_;
    std::unique_ptr<ShortcutListener> listener_;

    // Declared last so that it goes first: its thread is joined before the state above is gone.
    std::unique_ptr<GlobalKeyboard> keyboard_;
};

}  // namespace parlo

#endif
