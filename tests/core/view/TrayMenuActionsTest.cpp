// What the tray menu's rows and a second start do to the state, the settings and the windows.

#include <gtest/gtest.h>

#include "core/view/TrayMenuActions.hpp"
#include "tests/support/AppStateHarness.hpp"

namespace parlo {
namespace {

// The spy counts each call, and hasOnboarding() reports a flag the test can switch off.
class NavigationSpy final : public ApplicationNavigation {
  public:
    void presentSettings() override { ++settingsShown; }
    bool hasOnboarding() const override { return onboardingExists; }
    void showOnboarding() override { ++onboardingShown; }
    void checkForUpdates() override { ++updateChecks; }
    void quit() override { ++quits; }

    bool onboardingExists = true;
    int settingsShown = 0;
    int onboardingShown = 0;
    int updateChecks = 0;
    int quits = 0;
};

// Members are constructed in declaration order. The harness, state and spy therefore exist before
// the actions object that is given them.
class TrayMenuActionsTest : public ::testing::Test {
  protected:
    test::AppStateHarness harness;
    std::unique_ptr<AppState> state = harness.makeReady();
    NavigationSpy navigation;
    TrayMenuActions actions{*state, *harness.settings, navigation};
};

TEST_F(TrayMenuActionsTest, AForcedShapeIsCancelledByAuto) {
    const auto shapes = state->snapshot().availableShapes;
    ASSERT_FALSE(shapes.empty());
    // ForceNextShape with a shape sets the one-shot shape. With none, as the menu's "Auto" row
    // sends, it clears it.
    actions.run({MenuCommand::ForceNextShape{shapes[1]}});
    EXPECT_EQ(state->snapshot().oneShotShape, shapes[1]);
    actions.run({MenuCommand::ForceNextShape{}});
    EXPECT_EQ(state->snapshot().oneShotShape, std::nullopt);
}

TEST_F(TrayMenuActionsTest, ClearHistoryEmptiesTheMenuListButNotTheStoredHistory) {
    // History must be enabled for the dictation to reach the history store.
    harness.settings->set("historyEnabled", true);
    harness.dictate(*state, test::AppStateHarness::speech());
    ASSERT_EQ(state->snapshot().history.size(), 1U);
    ASSERT_EQ(state->historyStore()->count(), 1);

    // ClearHistory empties only the state's recent list, while the stored record count stays 1.
    actions.run({MenuCommand::ClearHistory{}});
    EXPECT_TRUE(state->snapshot().history.empty());
    EXPECT_EQ(state->historyStore()->count(), 1);
}

TEST_F(TrayMenuActionsTest, SettingsOpenOnTheRowsTabAndKeepTheLastOtherwise) {
    actions.run({MenuCommand::OpenSettings{SettingsTab::transcribe}});
    EXPECT_EQ(state->snapshot().settingsTab, SettingsTab::transcribe);
    // OpenSettings without a tab keeps the last chosen tab. Each run still presents the settings
    // window.
    actions.run({MenuCommand::OpenSettings{}});
    EXPECT_EQ(state->snapshot().settingsTab, SettingsTab::transcribe);
    EXPECT_EQ(navigation.settingsShown, 2);
}

TEST_F(TrayMenuActionsTest, TheEngineChoiceIsStoredAndTheOtherRowsReachTheApplication) {
    // The engine choice is written to the "sttEngine" setting. The remaining commands are
    // forwarded to the navigation, once each.
    actions.run({MenuCommand::ChooseEngine{"whisper"}});
    EXPECT_EQ(harness.settings->string("sttEngine"), "whisper");
    actions.run({MenuCommand::ShowOnboarding{}});
    actions.run({MenuCommand::CheckForUpdates{}});
    actions.run({MenuCommand::Quit{}});
    EXPECT_EQ(navigation.onboardingShown, 1);
    EXPECT_EQ(navigation.updateChecks, 1);
    EXPECT_EQ(navigation.quits, 1);
}

TEST_F(TrayMenuActionsTest, ASecondStartShowsOnboardingUntilItIsCompleted) {
    // A reopen shows onboarding while "onboardingCompleted" is unset and onboarding exists. Once
    // it is set, settings are presented instead.
    actions.reopen();
    EXPECT_EQ(navigation.onboardingShown, 1);
    harness.settings->set("onboardingCompleted", true);
    actions.reopen();
    EXPECT_EQ(navigation.onboardingShown, 1);
    EXPECT_EQ(navigation.settingsShown, 1);

    navigation.onboardingExists = false;  // a build without the onboarding window
    harness.settings->remove("onboardingCompleted");
    // With no onboarding window, settings are presented even though onboarding was never
    // completed.
    actions.reopen();
    EXPECT_EQ(navigation.settingsShown, 2);
}

}  // namespace
}  // namespace parlo
