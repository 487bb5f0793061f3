#include "platform/linux/X11GlobalKeyboard.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/linux/X11ErrorTrap.hpp"
#include "platform/linux/X11KeyNames.hpp"

namespace parlo {

X11GlobalKeyboard::X11GlobalKeyboard(const std::optional<std::string>& displayName)
    : display_(X11Display::open(displayName)), wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (display_) {
        masks_ = X11ModifierMasks::of(display_.get());
        // Without this a held key repeats as release+press pairs, each of which would toggle the
        // dictation; with it, repeats are presses alone, which keyPressed() ignores.
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display_.get(), True, &supported);
    }
    thread_ = std::thread([this] { run(); });
}

X11GlobalKeyboard::~X11GlobalKeyboard() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
    thread_.join();
    // Closing the connection (display_) releases every grab it holds.
}

void X11GlobalKeyboard::post(Task task) {
    {
        const std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        queue_.push_back(std::move(task));
    }
    wake();
}

void X11GlobalKeyboard::wake() {
    const std::uint64_t one = 1;
    // A full counter (never in practice) still wakes the loop, so the result does not matter.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_.get(), &one, sizeof one);
}

void X11GlobalKeyboard::run() {
    while (true) {
        std::deque<Task> tasks;
        bool stopping = false;
        {
            const std::lock_guard lock(mutex_);
            tasks.swap(queue_);
            stopping = stopping_;
        }
        for (Task& task : tasks) {
            task();
        }
        if (stopping) {
            return;  // posts are refused once stopping, so nothing is left behind
        }
        // Requests made by the tasks may have read events into Xlib's queue; handle those before
        // sleeping on the socket, which would not report them.
        dispatchPendingEvents();

        std::array<pollfd, 2> fds{{{wakeFd_.get(), POLLIN, 0}, {-1, POLLIN, 0}}};
        if (display_) {
            fds[1].fd = ConnectionNumber(display_.get());
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wakeFd_.get(), &count, sizeof count);
        }
    }
}

void X11GlobalKeyboard::dispatchPendingEvents() {
    if (!display_) {
        return;
    }
    while (XPending(display_.get()) > 0) {
        XEvent event;
        XNextEvent(display_.get(), &event);
        switch (event.type) {
            case KeyPress:
                keyPressed(static_cast<unsigned char>(event.xkey.keycode), event.xkey.state);
                break;
            case KeyRelease:
                if (event.xkey.keycode == heldKeycode_) {
                    heldKeycode_ = 0;
                }
                break;
            case MappingNotify:
                XRefreshKeyboardMapping(&event.xmapping);
                if (event.xmapping.request != MappingPointer) {
                    keyboardMappingChanged();
                }
                break;
            default:
                break;
        }
    }
}

void X11GlobalKeyboard::keyPressed(unsigned char keycode, unsigned int state) {
    if (keycode == heldKeycode_) {
        return;
    }
    heldKeycode_ = keycode;
    // Handlers may change the grabs, so each runs from a copy.
    if (escape_ && keycode == escape_->keycode) {
        const Task onPress = escape_->onPress;
        onPress();
    } else if (shortcut_ && keycode == shortcut_->grab.keycode &&
               (state & masks_.significant()) == shortcut_->grab.state) {
        const Task onPress = shortcut_->grab.onPress;
        onPress();
    }
}

GrabOutcome X11GlobalKeyboard::grabShortcut(const KeyCombination& combination, Task onPress) {
    if (!display_) {
        return GrabOutcome::noDisplay;
    }
    releaseShortcut();
    const KeySym keysym = X11KeyNames::keysym(combination.key);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display_.get(), keysym);
    if (keycode == 0) {
        return GrabOutcome::unknownKey;
    }
    const unsigned int state = masks_.stateOf(combination);
    if (!grabVariants(keycode, state)) {
        ungrabVariants(keycode, state);  // the variants that were granted
        return GrabOutcome::taken;
    }
    shortcut_ = ShortcutGrab{combination, keysym, Grab{keycode, state, std::move(onPress)}};
    return GrabOutcome::grabbed;
}

void X11GlobalKeyboard::releaseShortcut() {
    if (shortcut_) {
        ungrabVariants(shortcut_->grab.keycode, shortcut_->grab.state);
        XSync(display_.get(), False);  // once this returns, the key reaches applications again
        shortcut_.reset();
    }
}

bool X11GlobalKeyboard::grabEscape(Task onPress) {
    if (!display_) {
        return false;
    }
    releaseEscape();
    const KeyCode keycode = XKeysymToKeycode(display_.get(), XK_Escape);
    if (keycode == 0 || !grabEscapeKey(keycode)) {
        return false;
    }
    escape_ = Grab{keycode, AnyModifier, std::move(onPress)};
    return true;
}

void X11GlobalKeyboard::releaseEscape() {
    if (!escape_) {
        return;
    }
    XUngrabKey(display_.get(), escape_->keycode, AnyModifier, DefaultRootWindow(display_.get()));
    // Letting go of Esc with every modifier also let go of a shortcut on the same key.
    if (shortcut_ && shortcut_->grab.keycode == escape_->keycode) {
        grabVariants(shortcut_->grab.keycode, shortcut_->grab.state);
    }
    XSync(display_.get(), False);  // once this returns, Esc reaches applications again
    escape_.reset();
}

bool X11GlobalKeyboard::grabEscapeKey(unsigned char keycode) {
    Display* display = display_.get();
    const Window root = DefaultRootWindow(display);
    X11ErrorTrap trap(display);
    XGrabKey(display, keycode, AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    if (trap.sync() == 0) {
        return true;
    }
    // Some other client holds Esc with one modifier combination (a window manager's Alt+Esc, say),
    // which makes the all-modifiers grab fail as a whole. Take every combination that is free;
    // plain Esc is the one that matters.
    const std::array<unsigned int, 4> modifiers{ShiftMask, ControlMask, masks_.alt, masks_.super};
    bool plainEsc = false;
    for (unsigned int subset = 0; subset < 16; ++subset) {
        unsigned int state = 0;
        for (unsigned int bit = 0; bit < modifiers.size(); ++bit) {
            state |= (subset & (1U << bit)) != 0 ? modifiers[bit] : 0U;
        }
        for (const unsigned int lock :
             {0U, static_cast<unsigned int>(LockMask), masks_.numLock, LockMask | masks_.numLock}) {
            XGrabKey(display, keycode, state | lock, root, False, GrabModeAsync, GrabModeAsync);
            const bool granted = trap.sync() == 0;
            plainEsc = plainEsc || (granted && state == 0 && lock == 0);
        }
    }
    if (!plainEsc) {
        XUngrabKey(display, keycode, AnyModifier, root);
    }
    return plainEsc;
}

bool X11GlobalKeyboard::grabVariants(unsigned char keycode, unsigned int state) {
    Display* display = display_.get();
    X11ErrorTrap trap(display);
    for (const unsigned int lock :
         {0U, static_cast<unsigned int>(LockMask), masks_.numLock, LockMask | masks_.numLock}) {
        XGrabKey(display, keycode, state | lock, DefaultRootWindow(display), False, GrabModeAsync,
                 GrabModeAsync);
    }
    return trap.sync() == 0;
}

void X11GlobalKeyboard::ungrabVariants(unsigned char keycode, unsigned int state) {
    Display* display = display_.get();
    for (const unsigned int lock :
         {0U, static_cast<unsigned int>(LockMask), masks_.numLock, LockMask | masks_.numLock}) {
        XUngrabKey(display, keycode, state | lock, DefaultRootWindow(display));
    }
}

void X11GlobalKeyboard::keyboardMappingChanged() {
    masks_ = X11ModifierMasks::of(display_.get());
    // Typing remaps spare keycodes all the time; a grab only moves when its own key moved.
    if (shortcut_ &&
        (XkbKeycodeToKeysym(display_.get(), shortcut_->grab.keycode, 0, 0) != shortcut_->keysym ||
         masks_.stateOf(shortcut_->combination) != shortcut_->grab.state)) {
        ShortcutGrab previous = std::move(*shortcut_);
        releaseShortcut();
        grabShortcut(previous.combination, std::move(previous.grab.onPress));
    }
    if (escape_ && XkbKeycodeToKeysym(display_.get(), escape_->keycode, 0, 0) != XK_Escape) {
        Task onPress = std::move(escape_->onPress);
        releaseEscape();
        grabEscape(std::move(onPress));
    }
}

}  // namespace parlo
