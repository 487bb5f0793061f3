/*
 * Maps one Unicode code point to the X keysym that types it, or NoSymbol when it cannot be typed.
 */
#include "platform/linux/UnicodeKeysym.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace parlo {

unsigned long UnicodeKeysym::of(char32_t scalar) {
    if (scalar == U'\n' || scalar == U'\r') {
        return XK_Return;
    }
    if (scalar == U'\t') {
        return XK_Tab;
    }
    const bool control = scalar < 0x20 || (scalar >= 0x7F && scalar < 0xA0);
    const bool notAScalar = (scalar >= 0xD800 && scalar <= 0xDFFF) || scalar > 0x10FFFF;
    if (control || notAScalar) {
        return NoSymbol;
    }
    if (scalar < 0x100) {
        return scalar;  // Latin-1 keysyms are the code points themselves
    }
    // Past Latin-1 the code point is tagged with 0x01000000: U+20AC becomes 0x010020AC, and
    // U+1F600 becomes 0x0101F600.
    return 0x01000000UL | scalar;
}

}  // namespace parlo
