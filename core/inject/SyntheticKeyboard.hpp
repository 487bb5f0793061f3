#ifndef PARLO_CORE_INJECT_SYNTHETICKEYBOARD_HPP
#define PARLO_CORE_INJECT_SYNTHETICKEYBOARD_HPP

#include <functional>
#include <string_view>

namespace parlo {

// Key presses made up by Parlo and delivered to the focused application as if typed.
class SyntheticKeyboard {
  public:
    virtual ~SyntheticKeyboard() = default;

    // Presses and releases the paste chord: Ctrl+V, or Ctrl+Shift+V (what terminal emulators
    // use). Throws InjectionError::keystrokeFailed when the keys cannot be sent.
    virtual void pastePress(bool withShift) = 0;

    // Types each Unicode scalar as one key press and release, whatever the keyboard layout, and
    // calls `afterEachKey` after every one. An exception from `afterEachKey` stops the typing and
    // passes through, with the keyboard left as it was found. Throws
    // InjectionError::keystrokeFailed when the keys cannot be sent.
    virtual void typeScalars(std::u32string_view scalars,
                             const std::function<void()>& afterEachKey) = 0;
};

}  // namespace parlo

#endif
