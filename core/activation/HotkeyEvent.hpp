#ifndef PARLO_CORE_ACTIVATION_HOTKEYEVENT_HPP
#define PARLO_CORE_ACTIVATION_HOTKEYEVENT_HPP

namespace parlo {

// What the dictation loop is asked to do.
enum class HotkeyEvent {
    pressed,    // the shortcut while idle: start recording
    released,   // Esc while recording: finish and process the recording
    cancelled,  // the shortcut again while recording: abandon the recording
};

}  // namespace parlo

#endif
