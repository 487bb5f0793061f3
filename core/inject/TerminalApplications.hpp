#ifndef PARLO_CORE_INJECT_TERMINALAPPLICATIONS_HPP
#define PARLO_CORE_INJECT_TERMINALAPPLICATIONS_HPP

#include <string_view>

namespace parlo {

// Terminal emulators, which paste with Ctrl+Shift+V because Ctrl+V belongs to the program running
// inside them.
struct TerminalApplications {
    // Whether the application id (desktop-file id, GTK application id or WM_CLASS class) names a
    // known terminal emulator. Case does not matter, and "org.kde.konsole" matches "konsole".
    static bool contains(std::string_view applicationID);
};

}  // namespace parlo

#endif
