#include "core/activation/KeyCombination.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace parlo {
namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

bool isBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

// Sets the flag for a modifier name; false when the name is not a modifier.
bool applyModifier(KeyCombination& combination, std::string_view name) {
    const std::string lower = lowered(trimmed(name));
    if (lower == "ctrl" || lower == "control") {
        combination.ctrl = true;
    } else if (lower == "alt") {
        combination.alt = true;
    } else if (lower == "shift") {
        combination.shift = true;
    } else if (lower == "meta" || lower == "super") {
        combination.meta = true;
    } else {
        return false;
    }
    return true;
}

// Single letters are kept in upper case so that "ctrl+r" and "Ctrl+R" are the same shortcut.
std::string canonicalKey(std::string_view key) {
    if (key.size() == 1 && std::isalpha(static_cast<unsigned char>(key[0])) != 0) {
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
    }
    return std::string(key);
}

}  // namespace

std::optional<KeyCombination> KeyCombination::parse(std::string_view text) {
    text = trimmed(text);
    // A comma followed by more text separates chords; a lone "," is the comma key.
    if (const auto comma = text.find(','); comma != std::string_view::npos && text.size() > 1) {
        const bool commaIsTheKey = comma == text.size() - 1 && comma > 0 && text[comma - 1] == '+';
        if (!commaIsTheKey) {
            return std::nullopt;
        }
    }
    KeyCombination combination;
    std::string_view rest = text;
    while (true) {
        // The key is whatever follows the last separating '+'; "Ctrl++" has the key "+".
        const auto plus = rest.find('+', 1);
        if (plus == std::string_view::npos) {
            break;
        }
        if (!applyModifier(combination, rest.substr(0, plus))) {
            return std::nullopt;
        }
        rest.remove_prefix(plus + 1);
    }
    if (rest.empty() || isBlank(rest)) {
        return std::nullopt;
    }
    rest = trimmed(rest);
    if (KeyCombination probe; applyModifier(probe, rest)) {
        return std::nullopt;  // a modifier alone is not a shortcut
    }
    combination.key = canonicalKey(rest);
    return combination;
}

std::string KeyCombination::portableText() const {
    std::string text;
    const std::array<std::pair<bool, std::string_view>, 4> modifiers{
        {{ctrl, "Ctrl+"}, {alt, "Alt+"}, {shift, "Shift+"}, {meta, "Meta+"}}};
    for (const auto& [present, name] : modifiers) {
        if (present) {
            text += name;
        }
    }
    return text + key;
}

}  // namespace parlo
