// The composed application in this process: its settings window and tray menu over the real
// services of the test session.

#include <QApplication>
#include <QMenu>
#include <QTabWidget>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/ParloApplication.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/view/OnboardingWizardModel.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/client/TestClientPath.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/Screenshots.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

bool menuShows(QMenu& menu, const QString& text) {
    for (const QAction* action : menu.actions()) {
        if (action->text() == text) {
            return true;
        }
    }
    return false;
}

class ParloApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the services of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();  // it grabs the shortcut
        {
            // A set-up Parlo: the first run has tests of its own.
            CapturingLogger logger;
            UserDefaults(XdgPaths(dir / "config", dir / "data").settingsFile(), logger)
                .set(OnboardingWizardModel::completedKey, true);
        }
        application = std::make_unique<ParloApplication>(std::vector<std::string>{},
                                                         XdgPaths(dir / "config", dir / "data"),
                                                         test::kParloPath, err);
        ASSERT_TRUE(application->build()) << err.str();
    }
    void TearDown() override {
        if (application) {
            application->shutdown();
        }
    }

    std::unique_ptr<test::DesktopLock> lock;
    test::TempDir dir;
    std::ostringstream err;
    std::unique_ptr<ParloApplication> application;
};

TEST_F(ParloApplicationTest, TheSettingsWindowAndTheStatesTabFollowEachOther) {
    SettingsWindow& window = application->settingsWindow();
    auto* tabs = window.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 11);
    for (int i = 0; i < tabs->count(); ++i) {
        EXPECT_EQ(tabs->tabText(i).toStdString(), title(allSettingsTabs[i]));
    }

    // The menu's "Transcribe a file…" opens that tab.
    TrayMenuActions actions(application->state(), *application->state().services().settings,
                            *application);
    actions.run({MenuCommand::OpenSettings{SettingsTab::transcribe}});
    ASSERT_TRUE(test::processEventsUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(window.currentTab(), SettingsTab::transcribe);

    // The user picks another tab: the state follows.
    tabs->setCurrentIndex(static_cast<int>(SettingsTab::about));
    EXPECT_EQ(application->state().snapshot().settingsTab, SettingsTab::about);

    for (const SettingsTab tab : allSettingsTabs) {
        application->state().properties().modify(
            [&](AppStateEdit& edit) { edit.setSettingsTab(tab); });
        ASSERT_TRUE(test::processEventsUntil([&] { return window.currentTab() == tab; }));
        test::processEventsFor(std::chrono::milliseconds(150));
        test::saveScreenshot(window.grab(), "settings-tab-" + std::string(rawValue(tab)));
    }
    window.hide();
}

TEST_F(ParloApplicationTest, ARecordedShortcutRemovesTheMenusWarningWithoutReopening) {
    UserDefaults& settings = *application->state().services().settings;
    QMenu& menu = application->tray().menu();
    const QString warning = QStringLiteral("⚠ No dictation shortcut — set one…");
    EXPECT_FALSE(menuShows(menu, warning));

    CapturingLogger logger;
    UserDefaults other(settings.file(), logger);  // another process
    other.remove("toggleDictation");
    ASSERT_TRUE(test::processEventsUntil([&] { return menuShows(menu, warning); }));
    other.set("toggleDictation", "Ctrl+Alt+D");
    EXPECT_TRUE(test::processEventsUntil([&] { return !menuShows(menu, warning); }));
}

// The default engine's model is checked in a child of the parlo program before it loads; the
// test process itself does not answer that check, so the model would stay unready here.
TEST_F(ParloApplicationTest, TheDefaultSpeechModelIsCheckedByTheParloProgramAndGetsReady) {
    EXPECT_TRUE(
        test::processEventsUntil([&] { return application->state().snapshot().modelReady; }));
    EXPECT_TRUE(err.str().empty()) << err.str();
}

}  // namespace
}  // namespace parlo
