#ifndef PARLO_CORE_ACTIVATION_GRABOUTCOME_HPP
#define PARLO_CORE_ACTIVATION_GRABOUTCOME_HPP

namespace parlo {

// What became of the attempt to receive a shortcut system-wide.
enum class GrabOutcome {
    notGrabbed,  // nothing asked for yet, or no shortcut is recorded
    grabbed,     // presses of the combination now arrive from every application
    taken,       // another application already receives this combination
    unknownKey,  // the keyboard has no key for the combination's key name
    noDisplay,   // there is no X display to grab on
};

}  // namespace parlo

#endif
