#include "core/activation/DictationActivationState.hpp"

namespace parlo {

std::optional<HotkeyEvent> DictationActivationState::apply(DictationGesture gesture) {
    if (phase_ == Phase::idle) {
        if (gesture == DictationGesture::esc) {
            return std::nullopt;
        }
        phase_ = Phase::recording;
        return HotkeyEvent::pressed;
    }
    // Any gesture ends a recording: Esc finishes it, the shortcut abandons it.
    phase_ = Phase::idle;
    return gesture == DictationGesture::esc ? HotkeyEvent::released : HotkeyEvent::cancelled;
}

}  // namespace parlo
