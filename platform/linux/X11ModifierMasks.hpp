#ifndef PARLO_PLATFORM_LINUX_X11MODIFIERMASKS_HPP
#define PARLO_PLATFORM_LINUX_X11MODIFIERMASKS_HPP

struct _XDisplay;

namespace parlo {

struct KeyCombination;

// Which of the X modifier bits Alt, Super and Num Lock are on this keyboard (usually Mod1, Mod4
// and Mod2, but the keyboard mapping decides).
struct X11ModifierMasks {
    unsigned int alt = 0;
    unsigned int super = 0;
    unsigned int numLock = 0;

    static X11ModifierMasks of(_XDisplay* display);

    // The X modifier state of a combination; 0 also for "no modifiers", so callers check the key.
    unsigned int stateOf(const KeyCombination& combination) const;
    // The modifier bits that tell combinations apart: every bit except Caps Lock and Num Lock.
    unsigned int significant() const;
};

}  // namespace parlo

#endif
