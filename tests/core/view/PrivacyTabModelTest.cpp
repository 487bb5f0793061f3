// The Privacy tab's wording and the counts it reads from the personalization store.

#include <string>

#include <gtest/gtest.h>

#include "core/db/Database.hpp"
#include "core/personalization/DictionaryStore.hpp"
#include "core/personalization/SnippetsStore.hpp"
#include "core/util/FakeClock.hpp"
#include "core/view/PrivacyTabModel.hpp"

namespace parlo {
namespace {

TEST(PrivacyTabModel, CountsTakeTheSingularOnlyForOne) {
    struct Case {
        std::size_t count;
        std::string terms;
        std::string snippets;
    };
    // Both lines take the singular only at 1; 0 and 50 are plural.
    const Case cases[] = {
        {0, "0 personal-glossary terms", "0 snippet substitutions"},
        {1, "1 personal-glossary term", "1 snippet substitution"},
        {2, "2 personal-glossary terms", "2 snippet substitutions"},
        {50, "50 personal-glossary terms", "50 snippet substitutions"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrivacyTabModel::termsLine(c.count), c.terms);
        EXPECT_EQ(PrivacyTabModel::snippetsLine(c.count), c.snippets);
    }
}

TEST(PrivacyTabModel, TheShapeLineQuotesTheNameWithStraightQuotes) {
    // Straight ASCII quotes, unlike the typographic ones used elsewhere.
    EXPECT_EQ(PrivacyTabModel::shapeLine("Email"), "The detected output shape (e.g. \"Email\")");
}

TEST(PrivacyTabModel, TheCaptionCountsTheMenusList) {
    const std::string caption = PrivacyTabModel::historyCaption(3);
    // rfind at position 0 checks the caption starts with the count given.
    EXPECT_EQ(caption.rfind("Parlo keeps the last 3 polished outputs in memory", 0), 0U);
    EXPECT_NE(caption.find("stored encrypted on this computer"), std::string::npos);
}

// Both stores work on the same in-memory store, so their writes show up in PrivacyTabModel::read.
class PrivacyTabCounts : public ::testing::Test {
  protected:
    FakeClock clock;
    std::unique_ptr<PersonalizationStore> store = PersonalizationStore::inMemory(clock);
    DictionaryStore dictionary{*store};
    SnippetsStore snippets{*store};
};

TEST_F(PrivacyTabCounts, SnippetsBeyondWhatADictationCarriesAreNotCounted) {
    // Manual and learned terms both count toward the 2.
    dictionary.add("Zoë", DictionaryStore::manual);
    dictionary.add("Kubernetes", DictionaryStore::learned);
    for (int i = 0; i < 60; ++i) {
        snippets.set("cue " + std::to_string(i), "body");
    }
    // Sixty snippets are stored but only 50 are counted.
    EXPECT_EQ(PrivacyTabModel::read(*store), (PrivacyTabModel::Counts{2, 50}));
}

// Each table is counted on its own, so a failed read zeroes just that count.
TEST_F(PrivacyTabCounts, ATableThatCannotBeReadCountsZeroWithoutEmptyingTheOther) {
    dictionary.add("Zoë", DictionaryStore::manual);
    snippets.set("sig", "Best, Zoë");
    store->queue().write([](Database& db) { db.execute("DROP TABLE snippets;"); });
    EXPECT_EQ(PrivacyTabModel::read(*store), (PrivacyTabModel::Counts{1, 0}));
    store->queue().write([](Database& db) { db.execute("DROP TABLE dictionary;"); });
    EXPECT_EQ(PrivacyTabModel::read(*store), (PrivacyTabModel::Counts{0, 0}));
}

}  // namespace
}  // namespace parlo
