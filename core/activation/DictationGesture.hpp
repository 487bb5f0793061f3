#ifndef PARLO_CORE_ACTIVATION_DICTATIONGESTURE_HPP
#define PARLO_CORE_ACTIVATION_DICTATIONGESTURE_HPP

namespace parlo {

// The two physical gestures that drive dictation.
enum class DictationGesture {
    shortcut,  // the activation shortcut went down
    esc,       // Esc went down while it was being intercepted
};

}  // namespace parlo

#endif
