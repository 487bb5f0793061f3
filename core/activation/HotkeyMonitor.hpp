#ifndef PARLO_CORE_ACTIVATION_HOTKEYMONITOR_HPP
#define PARLO_CORE_ACTIVATION_HOTKEYMONITOR_HPP

#include "core/activation/DictationGesture.hpp"
#include "core/activation/HotkeyEvent.hpp"
#include "core/util/Channel.hpp"

namespace parlo {

// Delivers activation events. The loop reads events() for the life of the application and
// handles each event completely before taking the next, so the channel buffers without bound.
class HotkeyMonitor {
  public:
    virtual ~HotkeyMonitor() = default;

    // The same channel on every call; it is closed only by stop().
    virtual Channel<HotkeyEvent>& events() = 0;
    // Begins listening; throws when the shortcut cannot be monitored. A second call does not start
    // a second listener.
    virtual void start() = 0;
    // Stops listening, releases the Esc interception and closes events().
    virtual void stop() = 0;
    // Releases the Esc interception without changing the activation state.
    virtual void disarmEsc() = 0;
    // Applies a gesture that came from elsewhere than the keyboard (the remote control of desktops
    // where keys cannot be grabbed), exactly as if its key had been pressed.
    virtual void perform(DictationGesture gesture) = 0;
};

}  // namespace parlo

#endif
