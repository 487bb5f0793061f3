// The permissions screen's content: its rows for each variant and the look of each status.

#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/view/PermissionsScreen.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using S = PermissionStatus;
using Screen = PermissionsScreen;

// Each status maps to a fixed word, icon name and tone. Setting all three rows to one status
// checks that the look depends only on the status.
TEST(PermissionsScreen, EachStatusHasItsWordSymbolAndColour) {
    struct Case {
        PermissionStatus status;
        std::string word;
        std::string icon;
        Screen::Tone tone;
    };
    const Case cases[] = {
        {S::granted, "Granted", "emblem-default", Screen::Tone::positive},
        {S::denied, "Denied", "dialog-error", Screen::Tone::negative},
        {S::notDetermined, "Not requested", "dialog-question", Screen::Tone::secondary},
        {S::unavailable, "Unavailable", "action-unavailable", Screen::Tone::secondary},
    };
    for (const Case& c : cases) {
        // The three statuses go in row order: microphone, speech recognition, accessibility, as
        // the next test shows.
        const auto rows = Screen::rows(Screen::Variant::settings,
                                       PermissionStatuses{c.status, c.status, c.status});
        ASSERT_EQ(rows.size(), 3U);
        for (const Screen::Row& row : rows) {
            EXPECT_EQ(row.status, c.status);
            EXPECT_EQ(row.statusWord, c.word);
            EXPECT_EQ(row.iconName, c.icon);
            EXPECT_EQ(row.tone, c.tone);
        }
    }
}

TEST(PermissionsScreen, RowsComeInOrderAndEachShowsItsOwnStatus) {
    // Mixed statuses show that each row takes its own status from its position, not from another
    // row.
    const auto rows = Screen::rows(Screen::Variant::onboarding,
                                   PermissionStatuses{S::unavailable, S::granted, S::denied});
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].permission, Permission::microphone);
    EXPECT_EQ(rows[0].title, "Microphone");
    EXPECT_EQ(rows[0].statusWord, "Unavailable");
    EXPECT_EQ(rows[0].detail, "To capture your voice while you dictate.");
    // Here the unavailable microphone row carries the sound-settings button. The granted and
    // denied rows below carry no buttons.
    EXPECT_THAT(rows[0].buttons, ElementsAre(Screen::Button::openSoundSettings));
    EXPECT_EQ(Screen::buttonLabel(Screen::Button::openSoundSettings), "Open Sound Settings");

    EXPECT_EQ(rows[1].permission, Permission::speechRecognition);
    EXPECT_EQ(rows[1].title, "Speech model");
    EXPECT_EQ(rows[1].statusWord, "Granted");
    EXPECT_THAT(rows[1].detail, HasSubstr("pocketsphinx-en-us package"));
    EXPECT_TRUE(rows[1].buttons.empty());

    EXPECT_EQ(rows[2].permission, Permission::accessibility);
    EXPECT_EQ(rows[2].title, "Accessibility");
    EXPECT_EQ(rows[2].statusWord, "Denied");
    EXPECT_TRUE(rows[2].buttons.empty());
}

TEST(PermissionsScreen, TheAccessibilityTextSuitsTheVariantAndNamesTheWayAround) {
    const PermissionStatuses granted{S::granted, S::granted, S::granted};
    // Index 2 is the accessibility row in both variants.
    const std::string onboarding = Screen::rows(Screen::Variant::onboarding, granted)[2].detail;
    const std::string settings = Screen::rows(Screen::Variant::settings, granted)[2].detail;
    EXPECT_NE(onboarding, settings);
    for (const std::string& text : {onboarding, settings}) {
        // rfind with position 0 is a starts-with check, so both variants share the same opening
        // sentence.
        EXPECT_EQ(text.rfind("To insert dictated text into the app you're typing in. ", 0), 0U);
        EXPECT_THAT(text, HasSubstr("“parlo toggle”"));
        EXPECT_THAT(text, HasSubstr("“parlo finish”"));
        EXPECT_THAT(text, HasSubstr("clipboard"));
    }
    // The other rows read the same in both.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Screen::rows(Screen::Variant::onboarding, granted)[i].detail,
                  Screen::rows(Screen::Variant::settings, granted)[i].detail);
    }
}

TEST(PermissionsScreen, BeforeTheFirstReadEveryRowIsChecking) {
    // nullopt means the statuses have not been read yet, so every row shows "Checking…" in the
    // secondary tone but keeps its title.
    for (const Screen::Row& row : Screen::rows(Screen::Variant::settings, std::nullopt)) {
        EXPECT_EQ(row.status, std::nullopt);
        EXPECT_EQ(row.statusWord, "Checking…");
        EXPECT_EQ(row.tone, Screen::Tone::secondary);
        EXPECT_FALSE(row.title.empty());
    }
}

}  // namespace
}  // namespace parlo
