#ifndef PARLO_PLATFORM_LINUX_UNICODEKEYSYM_HPP
#define PARLO_PLATFORM_LINUX_UNICODEKEYSYM_HPP

namespace parlo {

// The X keysym that types one Unicode scalar: Latin-1 keysyms for Latin-1 characters, Return and
// Tab for line breaks and tabs, and the Unicode keysym range for everything else (characters
// outside the Basic Multilingual Plane included). 0 (NoSymbol) for control characters, which
// type nothing.
struct UnicodeKeysym {
    static unsigned long of(char32_t scalar);
};

}  // namespace parlo

#endif
