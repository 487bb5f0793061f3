#ifndef PARLO_CORE_ACTIVATION_KEYCOMBINATION_HPP
#define PARLO_CORE_ACTIVATION_KEYCOMBINATION_HPP

#include <optional>
#include <string>
#include <string_view>

namespace parlo {

// One global shortcut: modifiers plus one key, written as portable key-sequence text such as
// "Ctrl+Meta+R" (Meta is the Super key). The text is what the recorder control writes and what
// the settings keep, so it follows the recorder's conventions: modifiers in the order Ctrl, Alt,
// Shift, Meta, single letters in upper case, other keys by name ("Esc", "F5", "PgUp", "Space").
struct KeyCombination {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool meta = false;
    std::string key;  // never empty in a parsed combination

    // nullopt for text that is not exactly one combination with a key: empty text, a modifier
    // alone, an unknown modifier, or a sequence of several chords ("Ctrl+K, Ctrl+C").
    // Modifier names are matched without regard to case.
    static std::optional<KeyCombination> parse(std::string_view text);

    // The canonical text, which parse() reads back to an equal combination.
    std::string portableText() const;

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

}  // namespace parlo

#endif
