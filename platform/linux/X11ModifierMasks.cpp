/*
 * Reads the server's modifier mapping to learn which of the eight X modifier bits carry Num Lock,
 * Alt and Super, and falls back to Mod2, Mod1 and Mod4 for any of the three the mapping leaves
 * out. stateOf builds the X state of a KeyCombination from these masks, and significant gives the
 * bits that tell combinations apart with the lock bits removed. The masks are only as current as
 * the mapping at the time of() was called.
 */
#include "platform/linux/X11ModifierMasks.hpp"

#include <memory>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include "core/activation/KeyCombination.hpp"

namespace parlo {
namespace {

// Lets unique_ptr free the mapping with XFreeModifiermap on every path out of of().
struct ModifierMapFree {
    void operator()(XModifierKeymap* map) const { XFreeModifiermap(map); }
};

}  // namespace

X11ModifierMasks X11ModifierMasks::of(_XDisplay* display) {
    X11ModifierMasks masks;
    const std::unique_ptr<XModifierKeymap, ModifierMapFree> map(XGetModifierMapping(display));
    if (map) {
        // The mapping has 8 rows (Shift, Lock, Control, Mod1 to Mod5) of max_keypermod keycodes
        // each, and the row index is the bit position: a Meta key found in row 3 sets bit 1 << 3,
        // which is Mod1Mask; a 0 keycode is an empty slot.
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                const KeyCode keycode = map->modifiermap[modifier * map->max_keypermod + i];
                if (keycode == 0) {
                    continue;
                }
                // Group 0, level 0: the key's first, unshifted symbol.
                const KeySym symbol = XkbKeycodeToKeysym(display, keycode, 0, 0);
                const unsigned int bit = 1U << modifier;
                if (symbol == XK_Num_Lock) {
                    // Bits are ORed in, so a modifier whose keys sit in several rows gets every
                    // one of those bits.
                    masks.numLock |= bit;
                } else if (symbol == XK_Alt_L || symbol == XK_Alt_R || symbol == XK_Meta_L ||
                           symbol == XK_Meta_R) {
                    masks.alt |= bit;
                } else if (symbol == XK_Super_L || symbol == XK_Super_R) {
                    masks.super |= bit;
                }
            }
        }
    }
    // The usual assignment, for keyboards whose mapping does not say.
    masks.alt = masks.alt != 0 ? masks.alt : Mod1Mask;
    masks.super = masks.super != 0 ? masks.super : Mod4Mask;
    masks.numLock = masks.numLock != 0 ? masks.numLock : Mod2Mask;
    return masks;
}

unsigned int X11ModifierMasks::stateOf(const KeyCombination& combination) const {
    unsigned int state = 0;
    // Control and Shift are fixed core bits; only Alt and Meta depend on the mapping, and Meta is
    // sent as the Super mask.
    state |= combination.ctrl ? ControlMask : 0U;
    state |= combination.shift ? ShiftMask : 0U;
    state |= combination.alt ? alt : 0U;
    state |= combination.meta ? super : 0U;
    return state;
}

unsigned int X11ModifierMasks::significant() const {
    constexpr unsigned int kAllModifiers =
        ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
    // With Num Lock on Mod2 this leaves Shift, Control, Mod1, Mod3, Mod4 and Mod5.
    return kAllModifiers & ~(LockMask | numLock);
}

}  // namespace parlo
