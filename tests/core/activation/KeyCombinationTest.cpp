/*
 * Checks that KeyCombination::parse accepts shortcut text with modifiers in any order, in any case
 * and with blanks around parts, and always renders it back in one canonical form. It also checks
 * that parse refuses text that is not exactly one combination ending in a key.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/activation/KeyCombination.hpp"

namespace parlo {
namespace {

TEST(KeyCombination, ParsesPortableTextToItsCanonicalForm) {
    struct Case {
        std::string text;
        std::string canonical;
    };
    const Case cases[] = {
        {"Ctrl+Meta+R", "Ctrl+Meta+R"},
        {"meta+ctrl+r", "Ctrl+Meta+R"},
        {"Shift+Alt+F5", "Alt+Shift+F5"},
        {"Super+Control+Space", "Ctrl+Meta+Space"},
        {"Ctrl++", "Ctrl++"},
        {"Ctrl+,", "Ctrl+,"},
        {" Ctrl + PgDown ", "Ctrl+PgDown"},
        {"Esc", "Esc"},
    };
    for (const auto& c : cases) {
        const std::optional<KeyCombination> parsed = KeyCombination::parse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->portableText(), c.canonical) << c.text;
        // Parsing the canonical text again must give an equal value, so portableText survives a
        // round trip.
        EXPECT_EQ(KeyCombination::parse(parsed->portableText()), parsed) << c.text;
    }
    const auto ctrlMetaR = KeyCombination::parse("Ctrl+Meta+R");
    EXPECT_TRUE(ctrlMetaR->ctrl && ctrlMetaR->meta && !ctrlMetaR->alt && !ctrlMetaR->shift);
    EXPECT_EQ(ctrlMetaR->key, "R");
}

TEST(KeyCombination, RefusesTextThatIsNotOneCombinationWithAKey) {
    for (const char* text :
         {"", "   ", "Ctrl+", "Ctrl", "Ctrl+Shift", "Hyper+R", "Ctrl+K, Ctrl+C", "Ctrl+ +R"}) {
        EXPECT_EQ(KeyCombination::parse(text), std::nullopt) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace parlo
