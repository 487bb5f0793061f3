#ifndef PARLO_CORE_ACTIVATION_DICTATIONACTIVATIONSTATE_HPP
#define PARLO_CORE_ACTIVATION_DICTATIONACTIVATIONSTATE_HPP

#include <optional>

#include "core/activation/DictationGesture.hpp"
#include "core/activation/HotkeyEvent.hpp"

namespace parlo {

// Turns key gestures into activation events. The same shortcut starts and abandons a recording,
// Esc finishes it; the phase follows the keys, not the dictation loop.
class DictationActivationState {
  public:
    enum class Phase { idle, recording };

    Phase phase() const { return phase_; }

    // The event the gesture means in the current phase, or nullopt when it means nothing.
    std::optional<HotkeyEvent> apply(DictationGesture gesture);

    friend bool operator==(const DictationActivationState&,
                           const DictationActivationState&) = default;

  private:
    Phase phase_ = Phase::idle;
};

}  // namespace parlo

#endif
