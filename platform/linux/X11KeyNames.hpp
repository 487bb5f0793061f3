#ifndef PARLO_PLATFORM_LINUX_X11KEYNAMES_HPP
#define PARLO_PLATFORM_LINUX_X11KEYNAMES_HPP

#include <string_view>

namespace parlo {

// Key names of portable key-sequence text ("R", "Esc", "PgUp", "F5", ",") as X keysyms.
struct X11KeyNames {
    // The keysym, or 0 (NoSymbol) for a name that names no key.
    static unsigned long keysym(std::string_view keyName);
};

}  // namespace parlo

#endif
