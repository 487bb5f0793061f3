/*
 * Pins down how UnicodeText treats UTF-8: which code points count as white space for trimming and
 * splitting, which control characters are removed, and how graphemes are counted and bounded. It
 * also covers case mapping that ignores the process locale and substring search on lowercased
 * text. Invalid bytes are kept unchanged by trimWhitespace and splitWords, but trimmed replaces
 * them with U+FFFD.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

TEST(UnicodeText, TrimsAndSplitsAtEveryKindOfWhiteSpace) {
    EXPECT_EQ(UnicodeText::trimWhitespace("\u00A0\t a b \r\n\u2029"), "a b");
    EXPECT_EQ(UnicodeText::trimWhitespace(" \n "), "");
    EXPECT_EQ(UnicodeText::trimWhitespace("\u200Bx\u200B"),
              "\u200Bx\u200B");  // zero-width space is not
    // Tab, NEL (U+0085) and the ideographic space U+3000 all separate words, and runs of
    // separators produce no empty words.
    EXPECT_EQ(UnicodeText::splitWords("  one\ttwo\u0085three\u3000 four "),
              (std::vector<std::string_view>{"one", "two", "three", "four"}));
    EXPECT_TRUE(UnicodeText::splitWords("\n\n").empty());
    // Bytes that are not UTF-8 are ordinary characters and are kept.
    EXPECT_EQ(UnicodeText::splitWords("a\xFF b"), (std::vector<std::string_view>{"a\xFF", "b"}));
    EXPECT_EQ(UnicodeText::trimWhitespace(" \xC3 "), "\xC3");
}

TEST(UnicodeText, ControlCharactersGoButTabsAndLineBreaksStay) {
    // BEL, ESC, DEL and the C1 control U+009B are removed, leaving the bracket text behind. CR LF
    // and a lone CR both become LF, while tab, é and the no-break space stay.
    EXPECT_EQ(UnicodeText::withoutControlCharacters(
                  "Hi\a \x1b[31mthere\x1b[0m\tall\r\nnext\rline\x7f \xc2\x9b"
                  "2J caf\xc3\xa9 \xc2\xa0"),
              "Hi [31mthere[0m\tall\nnext\nline 2J caf\xc3\xa9 \xc2\xa0");
}

TEST(UnicodeText, CountsUserPerceivedCharacters) {
    EXPECT_EQ(UnicodeText::graphemeCount(""), 0u);
    EXPECT_EQ(UnicodeText::graphemeCount("abc"), 3u);
    EXPECT_EQ(UnicodeText::graphemeCount("e\u0301"), 1u);
    EXPECT_EQ(UnicodeText::graphemeCount("\r\n"), 1u);
    EXPECT_EQ(UnicodeText::graphemeCount("👍🏽🇩🇪"), 2u);
    // Boundaries are byte offsets: é takes two bytes, so the offsets are 0, 1 and 3.
    EXPECT_EQ(UnicodeText::graphemeBoundaries("aé"), (std::vector<std::size_t>{0, 1, 3}));
}

TEST(UnicodeText, MapsCaseWithoutTheProcessLocale) {
    // İ lowercases to i plus a combining dot above, and a word-final Σ becomes ς while the first
    // one becomes σ.
    EXPECT_EQ(UnicodeText::lowercased("ÀÉÎ İ ΣΑΣ"), "àéî i̇ σας");
    // ß and the ligature ﬁ each expand to two letters, so the output is longer than the input.
    EXPECT_EQ(UnicodeText::uppercased("straße ﬁ"), "STRASSE FI");
}

TEST(UnicodeText, TrimmedAndSearchGiveValidUtf8AndMatchWholeCharacters) {
    EXPECT_EQ(UnicodeText::trimmed("\u3000\n\t x y \u00a0\r"), "x y");
    EXPECT_EQ(UnicodeText::trimmed(" \n "), "");
    EXPECT_EQ(UnicodeText::lowercased("HELLO Wörld ÉΣ İ"), "hello wörld éς i̇");

    EXPECT_TRUE(UnicodeText::lowercasedContains("Deploy KUBERNETES today", "kubernetes"));
    EXPECT_TRUE(UnicodeText::lowercasedContains("Meeting at the ÉCOLE", "école"));
    // The Kelvin sign lowercases to an ordinary k, so it matches plain ASCII text.
    EXPECT_TRUE(UnicodeText::lowercasedContains("20 \u212A", "20 k"));  // Kelvin sign
    EXPECT_TRUE(UnicodeText::lowercasedContains("", ""));
    EXPECT_FALSE(UnicodeText::lowercasedContains("Kubernetes", "école"));
    EXPECT_FALSE(UnicodeText::lowercasedContains("kube", "kubernetes"));
    // The byte 0xFF is not valid UTF-8 and comes back as U+FFFD.
    EXPECT_EQ(UnicodeText::trimmed(" a\xff "), "a\uFFFD");
    EXPECT_EQ(UnicodeText::validUtf8(std::string("ok")), "ok");
}

}  // namespace
}  // namespace parlo
