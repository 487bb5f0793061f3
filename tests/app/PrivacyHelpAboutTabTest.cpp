// The Privacy, Help and About tabs on the real widgets, over a state with real stores.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/StateSignals.hpp"
#include "app/settings/AboutTab.hpp"
#include "app/settings/FormStyle.hpp"
#include "app/settings/HelpTab.hpp"
#include "app/settings/PrivacyTab.hpp"
#include "app/settings/SettingsChanges.hpp"
#include "core/update/AppVersion.hpp"
#include "core/personalization/DictionaryStore.hpp"
#include "core/personalization/SnippetsStore.hpp"
#include "core/view/PrivacyTabModel.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/AppStateHarness.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"

namespace parlo {
namespace {

// Compares each label's whole text, so a label that only contains `text` does not count.
bool showsText(const QWidget& widget, const QString& text) {
    for (const QLabel* label : widget.findChildren<QLabel*>()) {
        if (label->text() == text) {
            return true;
        }
    }
    return false;
}

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// A tab as the settings window places it: capped, in a window of the window's ideal size.
class ShownTab {
  public:
    // The tab is wrapped by `FormStyle::capped`, and this class holds the returned widget.
    explicit ShownTab(QWidget* tab) : tab_(tab), page_(FormStyle::capped(tab)) {
        page_->resize(980, 600);
    }
    void show() {
        page_->show();
        // Waits until the window is actually visible, since widget contents are checked right
        // after.
        ASSERT_TRUE(test::processEventsUntil([this] { return page_->isVisible(); }));
    }
    void hide() { page_->hide(); }
    // This screenshot helper is defined here in the file, not the support `ShownTab` used by the
    // Personalization tests.
    void save(std::string_view name) {
        // Lay out what changed since the last events, as the window would before painting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The whole tab, also the part a short window scrolls to.
        test::saveScreenshot(tab_->grab(), name);
    }

  private:
    QWidget* tab_;  // owned by page_
    std::unique_ptr<QWidget> page_;
};

class SettingsTabsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        // The harness builds a ready app state; `StateSignals` reports its property changes
        // through the harness's main queue, which the tests run by hand.
        state = harness.makeReady();
        stateSignals = std::make_unique<StateSignals>(state->properties(), *harness.mainQueue);
    }

    test::AppStateHarness harness;
    std::unique_ptr<AppState> state;
    std::unique_ptr<StateSignals> stateSignals;
};

using PrivacyTabTest = SettingsTabsTest;

TEST_F(PrivacyTabTest, CountsWhatADictationCarriesEachTimeItIsShown) {
    PersonalizationStore& store = *state->services().personalization;
    DictionaryStore(store).add("Zoë", DictionaryStore::manual);
    // Sixty snippets are stored, yet the tab is expected to count 50.
    for (int i = 0; i < 60; ++i) {
        SnippetsStore(store).set("cue " + std::to_string(i), "body " + std::to_string(i));
    }
    auto* tab = new PrivacyTab(*state, *stateSignals);
    ShownTab page(tab);
    page.show();
    // One term, so the singular "term" is expected.
    EXPECT_TRUE(showsText(*tab, "1 personal-glossary term"));
    EXPECT_TRUE(showsText(*tab, "50 snippet substitutions"));
    EXPECT_TRUE(showsText(*tab, qt(PrivacyTabModel::shapeLine(state->snapshot().lastShape.name))));

    // Another tab adds a term meanwhile; the next showing counts it.
    page.hide();
    DictionaryStore(store).add("Kubernetes", DictionaryStore::manual);
    page.show();
    // The second showing rereads the store and now uses the plural form.
    EXPECT_TRUE(showsText(*tab, "2 personal-glossary terms"));
}

TEST_F(PrivacyTabTest, ClearingEmptiesTheMenusListAndTheStoredHistory) {
    // History must be on, or the dictations below would not be stored.
    harness.settings->set("historyEnabled", true);
    // Different words each time, since the menu's list keeps a repeated text once.
    int dictations = 0;
    harness.systemEngine->onTranscribe([&dictations](std::span<const float>) {
        return Transcript{"dictation " + std::to_string(++dictations), {}};
    });
    auto* tab = new PrivacyTab(*state, *stateSignals);
    ShownTab page(tab);
    page.show();
    // Two dictations give the two different texts from the transcribe callback above.
    harness.dictate(*state, test::AppStateHarness::speech());
    harness.dictate(*state, test::AppStateHarness::speech());
    ASSERT_EQ(state->snapshot().history.size(), 2U);
    ASSERT_EQ(state->historyStore()->count(), 2);

    // The open tab follows the state.
    harness.mainQueue->runReady();
    EXPECT_TRUE(showsText(*tab, qt(PrivacyTabModel::historyCaption(2))));
    EXPECT_TRUE(showsText(*tab, qt(PrivacyTabModel::shapeLine(state->snapshot().lastShape.name))));
    page.save("settings-privacy");

    // The first push button found in the tab is expected to be the clear button; its text is
    // asserted before it is clicked.
    auto* clear = tab->findChild<QPushButton*>();
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(clear->text(), "Clear history now");
    // The click clears both the in-memory history and the stored one before it returns, since both
    // are checked right away.
    clear->click();
    EXPECT_TRUE(state->snapshot().history.empty());
    EXPECT_EQ(state->historyStore()->count(), 0);
    EXPECT_TRUE(showsText(*tab, qt(PrivacyTabModel::historyCaption(0))));
}

// A plain test without a fixture, so it repeats the session check itself.
TEST(HelpTabTest, ShowsTheHelpSections) {
    if (!test::inTestSession() || QApplication::instance() == nullptr) {
        GTEST_SKIP() << "needs the X display of scripts/test-session";
    }
    auto* tab = new HelpTab;
    ShownTab page(tab);
    page.show();
    EXPECT_TRUE(showsText(*tab, "Parlo — Help"));
    EXPECT_TRUE(showsText(*tab, "Troubleshooting"));
    page.save("settings-help");
}

using AboutTabTest = SettingsTabsTest;

TEST_F(AboutTabTest, TheToggleWritesItsKeyAndFollowsIt) {
    SettingsChanges changes(*harness.settings);
    int checks = 0;
    auto* tab = new AboutTab(*harness.settings, changes,
                             {.canCheck = true, .check = [&checks] { ++checks; }});
    ShownTab page(tab);
    page.show();
    EXPECT_TRUE(showsText(*tab, "Version " + qt(AppVersion::current())));
    auto* checkNow = tab->findChild<QPushButton*>();
    ASSERT_NE(checkNow, nullptr);
    ASSERT_TRUE(checkNow->isEnabled());
    checkNow->click();
    EXPECT_EQ(checks, 1);
    auto* toggle = tab->findChild<QCheckBox*>();
    ASSERT_NE(toggle, nullptr);
    // The box starts unchecked while the key is absent; building the tab writes nothing.
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(harness.settings->object(AboutTab::automaticChecksKey).has_value());
    page.save("settings-about");

    toggle->click();
    // Clicking writes the key as true.
    EXPECT_EQ(harness.settings->object(AboutTab::automaticChecksKey), SettingsValue(true));

    harness.settings->set(AboutTab::automaticChecksKey, false);  // changed elsewhere
    // Waited for, because a change made through the settings reaches the box only through the
    // event loop.
    EXPECT_TRUE(test::processEventsUntil([&] { return !toggle->isChecked(); }));
}

TEST_F(AboutTabTest, ABuildWithoutAnUpdateFeedPointsToThePackageManager) {
    SettingsChanges changes(*harness.settings);
    // With default options, the test expects both controls to be disabled and the package manager
    // text to be shown.
    auto* tab = new AboutTab(*harness.settings, changes, {});
    ShownTab page(tab);
    page.show();
    EXPECT_TRUE(showsText(*tab, "Updates come from your package manager."));
    EXPECT_FALSE(tab->findChild<QPushButton*>()->isEnabled());
    EXPECT_FALSE(tab->findChild<QCheckBox*>()->isEnabled());
    page.save("settings-about-package-manager");
}

}  // namespace
}  // namespace parlo
