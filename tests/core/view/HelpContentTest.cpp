// The Help tab's text as data: its sections, and the engine line that must use the menu's name.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/view/HelpContent.hpp"
#include "core/view/TrayMenu.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// The headings must match in both number and order, and every section needs at least one bullet.
TEST(HelpContent, SixSectionsInTheirOrderEachWithBullets) {
    std::vector<std::string> headings;
    for (const HelpContent::Section& section : HelpContent::sections()) {
        headings.push_back(section.heading);
        EXPECT_FALSE(section.bullets.empty()) << section.heading;
    }
    EXPECT_THAT(headings, ElementsAre("Getting Started", "Permissions", "Speech engine",
                                      "AI Polish & Shapes", "Privacy", "Troubleshooting"));
}

TEST(HelpContent, TheWhisperLineStartsWithTheNameTheTrayMenuGivesTheEngine) {
    // The rows are built from a default-constructed argument, and the engine submenu is found by
    // its title prefix.
    const auto rows = TrayMenu::rows({});
    const auto engines = std::find_if(rows.begin(), rows.end(), [](const MenuRow& row) {
        return row.title.rfind("STT engine: ", 0) == 0;
    });
    ASSERT_NE(engines, rows.end());
    // The submenu must have exactly two entries; the title of the second is the engine name the
    // Help text reuses.
    ASSERT_EQ(engines->children.size(), 2U);
    EXPECT_EQ(engines->children[1].title, HelpContent::whisperEngineName);

    const auto sections = HelpContent::sections();
    // The third section, Speech engine, has two bullets, and the second must begin with that menu
    // title followed by an em dash.
    ASSERT_EQ(sections[2].bullets.size(), 2U);
    EXPECT_THAT(sections[2].bullets[1], StartsWith(engines->children[1].title + " — "));
}

}  // namespace
}  // namespace parlo
