#ifndef PARLO_PLATFORM_LINUX_X11GLOBALKEYBOARD_HPP
#define PARLO_PLATFORM_LINUX_X11GLOBALKEYBOARD_HPP

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/activation/GlobalKeyboard.hpp"
#include "core/util/UniqueFd.hpp"
#include "platform/linux/X11Display.hpp"
#include "platform/linux/X11ModifierMasks.hpp"

namespace parlo {

// The desktop keyboard through X11 passive grabs on the root window. A passive grab makes the X
// server deliver the grabbed key press, and its release, to this client instead of the focused
// window; that is how both the shortcut and Esc are taken away from the focused application.
// The event thread owns its own X connection; without an X display it still runs tasks, and every
// grab answers noDisplay (or false, for Esc).
class X11GlobalKeyboard final : public GlobalKeyboard {
  public:
    explicit X11GlobalKeyboard(const std::optional<std::string>& displayName = std::nullopt);
    ~X11GlobalKeyboard() override;
    X11GlobalKeyboard(const X11GlobalKeyboard&) = delete;
    X11GlobalKeyboard& operator=(const X11GlobalKeyboard&) = delete;

    void post(Task task) override;

    GrabOutcome grabShortcut(const KeyCombination& combination, Task onPress) override;
    void releaseShortcut() override;
    bool grabEscape(Task onPress) override;
    void releaseEscape() override;

  private:
    struct Grab {
        unsigned char keycode = 0;
        unsigned int state = 0;  // modifier bits, or AnyModifier
        Task onPress;
    };
    struct ShortcutGrab {
        KeyCombination combination;
        unsigned long keysym = 0;
        Grab grab;
    };

    void run();
    void wake();
    void dispatchPendingEvents();
    void keyPressed(unsigned char keycode, unsigned int state);
    void keyboardMappingChanged();
    // Grabs keycode+state with every Caps Lock / Num Lock variant; false when any was refused.
    bool grabVariants(unsigned char keycode, unsigned int state);
    void ungrabVariants(unsigned char keycode, unsigned int state);
    bool grabEscapeKey(unsigned char keycode);

    X11Display display_;
    UniqueFd wakeFd_;

    std::mutex mutex_;
    std::deque<Task> queue_;
    bool stopping_ = false;

    // Event thread only.
    X11ModifierMasks masks_;
    std::optional<ShortcutGrab> shortcut_;
    std::optional<Grab> escape_;
    unsigned char heldKeycode_ = 0;  // a key held down repeats; it counts once

    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace parlo

#endif
