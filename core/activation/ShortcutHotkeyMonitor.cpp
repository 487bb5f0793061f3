/*
 * Runs the dictation hotkeys on the keyboard's event thread. Every public call and every key
 * callback posts a task there, so the activation state, the Esc tap and the listener are touched
 * by one thread only. start() creates the ShortcutListener, and both its presses and Esc presses
 * land in handle(), which advances the state, installs or drops the Esc tap and sends the event.
 */
#include "core/activation/ShortcutHotkeyMonitor.hpp"

#include <string>
#include <utility>

#include "core/activation/DictationShortcut.hpp"

namespace parlo {

ShortcutHotkeyMonitor::ShortcutHotkeyMonitor(std::unique_ptr<GlobalKeyboard> keyboard,
                                             ShortcutRegistry& registry, Logger& logger)
    : registry_(registry), logger_(logger), keyboard_(std::move(keyboard)) {}

ShortcutHotkeyMonitor::~ShortcutHotkeyMonitor() {
    // The grabs are released on the event thread, which the keyboard's destructor then ends.
    keyboard_->post([this] {
        listener_.reset();
        escTap_.reset();
    });
    keyboard_.reset();
}

void ShortcutHotkeyMonitor::start() {
    keyboard_->post([this] { beginListening(); });
}

void ShortcutHotkeyMonitor::stop() {
    // Gestures posted before this task are handled first, so their events are sent before the
    // channel closes.
    keyboard_->post([this] {
        listener_.reset();
        dropEscTap();
        events_.close();
    });
}

void ShortcutHotkeyMonitor::disarmEsc() {
    keyboard_->post([this] { dropEscTap(); });
}

void ShortcutHotkeyMonitor::perform(DictationGesture gesture) {
    keyboard_->post([this, gesture] { handle(gesture); });
}

void ShortcutHotkeyMonitor::beginListening() {
    if (listener_) {
        return;
    }
    listener_ = std::make_unique<ShortcutListener>(
        *keyboard_, registry_, std::string(DictationShortcut::name),
        [this] { keyboard_->post([this] { handle(DictationGesture::shortcut); }); },
        [this](GrabOutcome outcome) { shortcutGrab_ = outcome; }, logger_);
}

void ShortcutHotkeyMonitor::handle(DictationGesture gesture) {
    // Read before apply(), because afterwards the phase is already idle when a recording ends.
    const bool wasRecording = state_.phase() == DictationActivationState::Phase::recording;
    const std::optional<HotkeyEvent> event = state_.apply(gesture);
    if (!event) {
        return;  // Esc while idle
    }
    // Leaving a recording (released or cancelled) gives Esc back; starting one (pressed) takes it.
    if (wasRecording) {
        dropEscTap();
    } else {
        // A tap that cannot be installed still lets the recording start; the shortcut can then
        // abandon it.
        escTap_ = std::make_unique<EscTap>(
            *keyboard_, [this] { keyboard_->post([this] { handle(DictationGesture::esc); }); });
        escTap_->start();
    }
    events_.send(*event);
}

void ShortcutHotkeyMonitor::dropEscTap() {
    escTap_.reset();
}

}  // namespace parlo
