// The composed application's first run: the wizard comes before the dictation, which starts
// when the wizard goes; a second start brings the wizard back while setup is unfinished.

#include <QApplication>
#include <QKeySequenceEdit>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "app/ParloApplication.hpp"
#include "core/view/OnboardingWizardModel.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/client/TestClientPath.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/QtEvents.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using Model = OnboardingWizardModel;

class ParloApplicationOnboardingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession() || QApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs the services of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();  // it grabs the shortcut once started
        application = std::make_unique<ParloApplication>(std::vector<std::string>{},
                                                         XdgPaths(dir / "config", dir / "data"),
                                                         test::kParloPath, err);
        ASSERT_TRUE(application->build()) << err.str();
    }
    // Also what quitting with the wizard open does: the state never started.
    void TearDown() override {
        if (application) {
            application->shutdown();
        }
    }

    bool hotkeyActive() { return application->state().snapshot().hotkeyActive; }
    OnboardingWindowController& onboarding() { return application->onboarding(); }

    std::unique_ptr<test::DesktopLock> lock;
    test::TempDir dir;
    std::ostringstream err;
    std::unique_ptr<ParloApplication> application;
};

TEST_F(ParloApplicationOnboardingTest, TheFirstRunShowsTheWizardAndSkipStartsTheDictation) {
    ASSERT_TRUE(test::processEventsUntil([&] { return onboarding().isOpen(); }));
    OnboardingWizard& wizard = *onboarding().window();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(application->state().services().application->isOnboardingOpen());
    // The shortcut the start-up installed is the one the wizard offers.
    wizard.setStep(Model::Step::hotkey);
    EXPECT_EQ(wizard.page(Model::Step::hotkey)
                  .findChild<QKeySequenceEdit*>(QStringLiteral("toggleDictation"))
                  ->keySequence(),
              QKeySequence(QStringLiteral("Ctrl+Meta+R")));
    test::processEventsFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(hotkeyActive());  // nothing listens for the shortcut yet

    wizard.button(Model::Button::skip).click();
    EXPECT_FALSE(onboarding().isOpen());
    EXPECT_FALSE(application->state().services().application->isOnboardingOpen());
    EXPECT_TRUE(test::processEventsUntil([&] { return hotkeyActive(); }));
}

TEST_F(ParloApplicationOnboardingTest, ASecondStartBringsTheUnfinishedWizardBack) {
    ASSERT_TRUE(test::processEventsUntil([&] { return onboarding().isOpen(); }));
    onboarding().window()->close();  // services start; the wizard is still unfinished
    EXPECT_TRUE(test::processEventsUntil([&] { return hotkeyActive(); }));

    TrayMenuActions actions(application->state(), *application->state().services().settings,
                            *application);
    actions.reopen();
    ASSERT_TRUE(onboarding().isOpen());
    EXPECT_TRUE(onboarding().window()->isVisible());
    EXPECT_FALSE(application->settingsWindow().isVisible());

    // Once finished, a second start opens the settings instead.
    onboarding().window()->close();
    application->state().services().settings->set(Model::completedKey, true);
    actions.reopen();
    EXPECT_FALSE(onboarding().isOpen());
    EXPECT_TRUE(
        test::processEventsUntil([&] { return application->settingsWindow().isVisible(); }));
    application->settingsWindow().hide();
}

TEST_F(ParloApplicationOnboardingTest, QuittingWithTheWizardOpenEndsANeverStartedState) {
    ASSERT_TRUE(test::processEventsUntil([&] { return onboarding().isOpen(); }));
    application->shutdown();  // returns: nothing waits for loops that never ran
    application->shutdown();  // a second one does nothing
    application.reset();
}

}  // namespace
}  // namespace parlo
