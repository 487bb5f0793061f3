#ifndef PARLO_CORE_ACTIVATION_GLOBALKEYBOARD_HPP
#define PARLO_CORE_ACTIVATION_GLOBALKEYBOARD_HPP

#include <functional>

#include "core/activation/GrabOutcome.hpp"
#include "core/activation/KeyCombination.hpp"

namespace parlo {

// The keyboard of the whole desktop as the shortcut monitor needs it: key presses that are taken
// away from the focused application and delivered here instead.
//
// An implementation owns one event thread. post() may be called from any thread; everything else
// must be called on the event thread (from a posted task or a press handler), and the press
// handlers run there too, one at a time, in the order the keys were pressed. Destroying the
// keyboard runs the tasks already posted, then ends the thread and releases every grab; tasks
// posted after that are dropped.
class GlobalKeyboard {
  public:
    using Task = std::function<void()>;

    virtual ~GlobalKeyboard() = default;

    virtual void post(Task task) = 0;

    // Takes every press of `combination` (whatever Caps Lock and Num Lock say) and calls
    // `onPress` for each; a key held down counts once. Replaces an earlier shortcut grab.
    virtual GrabOutcome grabShortcut(const KeyCombination& combination, Task onPress) = 0;
    virtual void releaseShortcut() = 0;

    // Takes every press of Esc, with any modifiers, and calls `onPress` for each; the focused
    // application sees neither the press nor its release. False when the grab was refused.
    virtual bool grabEscape(Task onPress) = 0;
    virtual void releaseEscape() = 0;
};

}  // namespace parlo

#endif
