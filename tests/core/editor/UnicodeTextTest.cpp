/*
 * Tests the editor's Unicode text helpers. Trimming and word splitting treat Unicode white space,
 * not only ASCII, as separators, while zero-width characters and stray non-UTF-8 bytes stay as
 * content. Grapheme counting treats combining marks, CRLF and emoji sequences as single
 * characters. Case mapping follows Unicode rules rather than the process locale.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor/UnicodeText.hpp"

namespace parlo {
namespace {

TEST(UnicodeText, TrimsAndSplitsAtEveryKindOfWhiteSpace) {
    EXPECT_EQ(trimWhitespace("\u00A0\t a b \r\n\u2029"), "a b");
    EXPECT_EQ(trimWhitespace(" \n "), "");
    EXPECT_EQ(trimWhitespace("\u200Bx\u200B"), "\u200Bx\u200B");  // zero-width space is not
    EXPECT_EQ(splitWords("  one\ttwo\u0085three\u3000 four "),
              (std::vector<std::string_view>{"one", "two", "three", "four"}));
    EXPECT_TRUE(splitWords("\n\n").empty());
    // Bytes that are not UTF-8 are ordinary characters and are kept.
    EXPECT_EQ(splitWords("a\xFF b"), (std::vector<std::string_view>{"a\xFF", "b"}));
    EXPECT_EQ(trimWhitespace(" \xC3 "), "\xC3");
}

TEST(UnicodeText, CountsUserPerceivedCharacters) {
    EXPECT_EQ(graphemeCount(""), 0u);
    EXPECT_EQ(graphemeCount("abc"), 3u);
    EXPECT_EQ(graphemeCount("e\u0301"), 1u);
    EXPECT_EQ(graphemeCount("\r\n"), 1u);
    EXPECT_EQ(graphemeCount("👍🏽🇩🇪"), 2u);
    // Boundaries are byte offsets: the accented letter takes two bytes, so the offsets run 0, 1, 3
    // and end at the text's size.
    EXPECT_EQ(graphemeBoundaries("aé"), (std::vector<std::size_t>{0, 1, 3}));
}

TEST(UnicodeText, MapsCaseWithoutTheProcessLocale) {
    EXPECT_EQ(lowercased("ÀÉÎ İ ΣΑΣ"), "àéî i̇ σας");
    EXPECT_EQ(uppercased("straße ﬁ"), "STRASSE FI");
}

}  // namespace
}  // namespace parlo
