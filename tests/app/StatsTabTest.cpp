// The Stats tab on the real widgets, over a state whose usage counts are the real store.

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "app/StateSignals.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "app/settings/StatsTab.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/AppStateHarness.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/ShownTab.hpp"

namespace parlo {
namespace {

using std::chrono::hours;

// The state comes from the harness with a real usage store; the tab's confirmation callback counts
// each call and returns confirm.
class StatsTabTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        state = harness.makeReady();
        stateSignals = std::make_unique<StateSignals>(state->properties(), *harness.mainQueue);
        settingsChanges = std::make_unique<SettingsChanges>(*harness.settings);
        // The tab is a raw pointer because the ShownTab made next owns it.
        tab = new StatsTab(*state, *stateSignals, *settingsChanges, [this] {
            ++confirmations;
            return confirm;
        });
        page = std::make_unique<test::ShownTab>(tab);
    }

    // The four values shown in the group titled `title`.
    QStringList figures(const char* title) {
        auto* box = tab->findChild<QGroupBox*>(QString::fromLatin1(title));
        QStringList values;
        const auto labels = box->findChildren<QLabel*>();
        for (qsizetype i = 0; i < labels.size(); i += 2) {  // each value above its label
            values << labels[i]->text();
        }
        return values;
    }

    test::AppStateHarness harness;
    std::unique_ptr<AppState> state;
    std::unique_ptr<StateSignals> stateSignals;
    std::unique_ptr<SettingsChanges> settingsChanges;
    StatsTab* tab = nullptr;  // owned by page
    std::unique_ptr<test::ShownTab> page;
    bool confirm = false;
    int confirmations = 0;
};

TEST_F(StatsTabTest, ShowsTheThreeSumsOfTheRecordedUsage) {
    UsageStatsStore& usage = *state->services().usage;
    const auto now = harness.clock->now();
    // The recorded figures imply 1.5 s of typing per word: 150 words take 225 s to type, against
    // 60 s spoken, which saves 165 s, shown as "2m 45s", at 150 words a minute.
    usage.record(150, 60.0, now);  // 225 s to type
    // Three days back counts in the last 7 days; thirty days back counts in All time only.
    usage.record(50, 30.0, now - hours(3 * 24));
    usage.record(2'000, 600.0, now - hours(30 * 24));
    ASSERT_TRUE(page->show());

    EXPECT_EQ(figures("Today"), (QStringList{"1", "150", "150", "2m 45s"}));
    // Seven days: 200 words in 90 s gives 133 a minute; 300 s of typing minus 90 s saves 210 s,
    // shown as "3m 30s".
    EXPECT_EQ(figures("Last 7 days"), (QStringList{"2", "200", "133", "3m 30s"}));
    // All time: 2200 words in 690 s gives 191 a minute; 3300 s of typing minus 690 s saves 2610 s,
    // shown as "43m 30s".
    EXPECT_EQ(figures("All time"), (QStringList{"3", "2200", "191", "43m 30s"}));
    page->save("settings-stats");
}

TEST_F(StatsTabTest, FollowsEachDeliveredDictation) {
    ASSERT_TRUE(page->show());
    EXPECT_EQ(figures("Today").front(), "0");
    harness.dictate(*state, test::AppStateHarness::speech());
    // Runs the queued main-thread work the dictation left, then waits for the tab to follow the
    // state's signal.
    harness.mainQueue->runReady();
    EXPECT_TRUE(test::processEventsUntil([&] { return figures("Today").front() == "1"; }));
    EXPECT_EQ(figures("All time").front(), "1");
}

TEST_F(StatsTabTest, ResetsOnlyAfterConfirmation) {
    UsageStatsStore& usage = *state->services().usage;
    usage.record(100, 30.0, harness.clock->now());
    ASSERT_TRUE(page->show());
    auto* reset = tab->findChild<QPushButton*>("reset");
    ASSERT_EQ(reset->text(), "Reset stats…");

    // With confirm false, the callback is asked once and the stored record is untouched.
    reset->click();  // answered Cancel
    EXPECT_EQ(confirmations, 1);
    // 100 words in 30 s gives 200 a minute and saves 150 − 30 = 120 s, shown as "2m".
    EXPECT_EQ(figures("All time"), (QStringList{"1", "100", "200", "2m"}));
    EXPECT_EQ(usage.summary(harness.clock->now()).allTime.dictations, 1);

    confirm = true;
    reset->click();
    EXPECT_EQ(confirmations, 2);
    // A confirmed reset leaves a summary equal to a default-constructed one, and every group reads
    // zero.
    EXPECT_EQ(usage.summary(harness.clock->now()), UsageSummary{});
    for (const char* group : {"Today", "Last 7 days", "All time"}) {
        EXPECT_EQ(figures(group), (QStringList{"0", "0", "0", "0s"})) << group;
    }
}

}  // namespace
}  // namespace parlo
