#ifndef PARLO_CORE_ACTIVATION_DICTATIONSHORTCUT_HPP
#define PARLO_CORE_ACTIVATION_DICTATIONSHORTCUT_HPP

#include <string_view>

namespace parlo {

// The one named shortcut of the application. It has no built-in combination: start-up records
// the default once, and a shortcut the user cleared stays cleared.
struct DictationShortcut {
    static constexpr std::string_view name = "toggleDictation";
    // Ctrl+Super+R, installed by start-up when no shortcut was ever set.
    static constexpr std::string_view defaultText = "Ctrl+Meta+R";
};

}  // namespace parlo

#endif
