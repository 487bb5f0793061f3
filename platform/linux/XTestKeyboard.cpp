/*
 * Fakes key events into the focused window through XTEST, opening a fresh X connection on each
 * call and checking that the extension is there. pastePress sends Control (and optionally Shift)
 * with V as one chord; typeScalars maps each Unicode scalar to a keysym, borrows a spare keycode
 * for it and taps that keycode. Both throw keystrokeFailed when XTEST or a needed keycode is
 * missing, a fake event is refused, or the error trap's sync reports an X error.
 */
#include "platform/linux/XTestKeyboard.hpp"

#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "core/inject/InjectionError.hpp"
#include "platform/linux/SpareKeycodes.hpp"
#include "platform/linux/UnicodeKeysym.hpp"
#include "platform/linux/X11Display.hpp"
#include "platform/linux/X11ErrorTrap.hpp"

namespace parlo {
namespace {

// An open that failed leaves an empty X11Display, so the emptiness check has to come before
// XTestQueryExtension uses the pointer.
X11Display openWithXTest(const std::optional<std::string>& name) {
    X11Display display = X11Display::open(name);
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!display || !XTestQueryExtension(display.get(), &eventBase, &errorBase, &major, &minor)) {
        throw InjectionError::keystrokeFailed();
    }
    return display;
}

void sendKey(Display* display, KeyCode keycode, bool press) {
    // A return of 0 means the request was refused; CurrentTime sends it without delay.
    if (XTestFakeKeyEvent(display, keycode, press ? True : False, CurrentTime) == 0) {
        throw InjectionError::keystrokeFailed();
    }
}

}  // namespace

void XTestKeyboard::pastePress(bool withShift) {
    const X11Display display = openWithXTest(displayName_);
    Display* x = display.get();
    const KeyCode control = XKeysymToKeycode(x, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(x, XK_Shift_L);
    const KeyCode v = XKeysymToKeycode(x, XK_v);
    // Shift is required only when it will be pressed.
    if (control == 0 || v == 0 || (withShift && shift == 0)) {
        throw InjectionError::keystrokeFailed();
    }
    X11ErrorTrap trap(x);
    // Modifiers go down before V and come up after it in reverse order, so the window sees Ctrl+V
    // (or Ctrl+Shift+V) and no modifier is left held down.
    sendKey(x, control, true);
    if (withShift) {
        sendKey(x, shift, true);
    }
    sendKey(x, v, true);
    sendKey(x, v, false);
    if (withShift) {
        sendKey(x, shift, false);
    }
    sendKey(x, control, false);
    // sync waits for the server to handle the queued fakes and returns any error the trap caught
    // along the way.
    if (trap.sync() != 0) {
        throw InjectionError::keystrokeFailed();
    }
}

void XTestKeyboard::typeScalars(std::u32string_view scalars,
                                const std::function<void()>& afterEachKey) {
    // Held for the whole text, so a second caller waits until this one has finished with the spare
    // keycodes.
    const std::lock_guard lock(typing_);
    const X11Display display = openWithXTest(displayName_);
    Display* x = display.get();

    std::vector<unsigned long> keysyms;
    keysyms.reserve(scalars.size());
    for (std::size_t i = 0; i < scalars.size(); ++i) {
        // A Windows line break is one Return, not two.
        const bool crBeforeLf =
            scalars[i] == U'\r' && i + 1 < scalars.size() && scalars[i + 1] == U'\n';
        keysyms.push_back(crBeforeLf ? NoSymbol : UnicodeKeysym::of(scalars[i]));
    }

    X11ErrorTrap trap(x);
    SpareKeycodes spare(x, settleTime_);  // declared after the trap: restores before it goes
    for (std::size_t i = 0; i < keysyms.size(); ++i) {
        if (keysyms[i] == NoSymbol) {
            continue;
        }
        // The keysyms still to come are passed along with the current one; a result of 0 means no
        // keycode could be lent, and the whole text fails.
        const KeyCode keycode = spare.keycodeFor(keysyms[i], std::span(keysyms).subspan(i + 1));
        if (keycode == 0) {
            throw InjectionError::keystrokeFailed();
        }
        sendKey(x, keycode, true);
        sendKey(x, keycode, false);
        // Each key is flushed before afterEachKey runs, so the server has the key by the time the
        // callback does its work.
        XFlush(x);
        afterEachKey();
    }
    if (trap.sync() != 0) {
        throw InjectionError::keystrokeFailed();
    }
}

}  // namespace parlo
