/*
 * Tests turning pasted or imported text into dictionary terms and back. parse splits at LF, CRLF,
 * CR and commas, trims Unicode white space, drops empty pieces and later case-insensitive repeats,
 * and keeps the first spelling. clean trims and drops terms longer than a limit counted in
 * user-perceived characters, and exportText joins terms with line feeds so parse reads them back
 * unchanged.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/personalization/DictionaryImport.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

using Strings = std::vector<std::string>;

std::string repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(DictionaryImport, ParseSplitsAtLineBreaksAndCommasAndKeepsTheFirstSpelling) {
    struct Case {
        const char* name;
        std::string text;
        Strings terms;
    };
    const Case cases[] = {
        {"mixed", "Ana López,Ben\nana lópez\n\n   Carla   \n", {"Ana López", "Ben", "Carla"}},
        {"windows line endings",
         "Kubernetes\r\nkubectl\r\nHelm\r\n",
         {"Kubernetes", "kubectl", "Helm"}},
        {"old mac line endings", "one\rtwo", {"one", "two"}},
        {"no CSV quoting", "\"Smith, John\",x", {"\"Smith", "John\"", "x"}},
        {"header is a term", "term\nGraphQL", {"term", "GraphQL"}},
        {"unicode white space and case", "\u00a0ÉCOLE\t,école,\u2003Straße", {"ÉCOLE", "Straße"}},
        {"only separators", ",\r\n,,\n", {}},
    };
    for (const auto& [name, text, terms] : cases) {
        EXPECT_EQ(DictionaryImport::parse(text), terms) << name;
    }
}

TEST(DictionaryImport, LengthLimitCountsUserPerceivedCharactersAndDropsLongerTerms) {
    const std::string sixty = repeat("a", 60);
    // Each e plus combining acute is two code points but one character, so this is 120 code points
    // and 60 characters.
    const std::string decomposed = repeat("e\u0301", 60);          // 120 code points, 60 characters
    // Each flag is two regional indicator code points that form one character.
    const std::string flags = repeat("\U0001F1EB\U0001F1F7", 60);  // 60 flags
    const Strings candidates = {
        sixty, sixty + "b", decomposed, decomposed + "e", flags, "  " + repeat("x", 60) + "  "};
    // The two 61-character candidates are dropped; the padded x run is trimmed first, so its 60
    // characters fit the limit.
    EXPECT_EQ(DictionaryImport::clean(candidates, 60),
              (Strings{sixty, decomposed, flags, repeat("x", 60)}));
    EXPECT_EQ(DictionaryImport::clean({"abc", "abcd"}, 3), (Strings{"abc"}));
}

TEST(DictionaryImport, BrokenUtf8NeverCrashesAndYieldsValidText) {
    // The literal is split so the hex escapes end where intended: ff and fe are invalid bytes, and
    // the trailing c3 is a lead byte with nothing after it.
    const auto terms = DictionaryImport::parse(
        "good,ba\xff\xfe"
        "d,\xc3");
    ASSERT_EQ(terms.size(), 3u);
    EXPECT_EQ(terms[0], "good");
    for (const auto& term : terms) {
        // validUtf8 returning the term unchanged shows the term is already valid UTF-8.
        EXPECT_EQ(UnicodeText::validUtf8(term), term);
    }
}

TEST(DictionaryImport, ExportJoinsWithLineFeedsOnly) {
    EXPECT_EQ(DictionaryImport::exportText({"Helm", "Kubernetes", "Zoë"}), "Helm\nKubernetes\nZoë");
    EXPECT_EQ(DictionaryImport::exportText({}), "");
    // An empty term still produces an empty line before the line feed.
    EXPECT_EQ(DictionaryImport::exportText({"", "x"}), "\nx");
    // What is exported imports again unchanged.
    const Strings glossary = {"Helm", "Kubernetes", "Zoë"};
    EXPECT_EQ(DictionaryImport::parse(DictionaryImport::exportText(glossary)), glossary);
}

}  // namespace
}  // namespace parlo
