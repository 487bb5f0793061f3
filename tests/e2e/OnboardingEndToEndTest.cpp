// The real Parlo's first run on the test session's desktop: the setup wizard comes first, and the
// dictation starts only once the user skips it.

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "core/util/XdgPaths.hpp"
#include "platform/linux/X11ErrorTrap.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/X11WindowState.hpp"
// After the X headers: it undoes their macros.
#include "tests/support/DesktopLock.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/ParloProcess.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWizardTitle = "Welcome to Parlo";

class OnboardingEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession()) {
            GTEST_SKIP() << "needs the desktop of scripts/test-session";
        }
        X11ErrorTrap::installHandler();
        lock = std::make_unique<test::DesktopLock>();
        keys = std::make_unique<test::XTestKeys>();
    }

    Window wizard() { return test::viewableWindowTitled(keys->display(), kWizardTitle); }

    // Polls without hammering the X server and the bus.
    template <typename Condition>
    static bool eventually(Condition condition) {
        return test::eventually([&] {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
            return false;
        });
    }

    std::unique_ptr<test::DesktopLock> lock;
    std::unique_ptr<test::XTestKeys> keys;
    test::TempDir home;  // nothing in it: a first run
    XdgPaths paths{home / "config", home / "data"};
};

TEST_F(OnboardingEndToEndTest, AFirstRunShowsTheWizardAndSkipSetupStartsTheDictation) {
    test::ParloProcess parlo(paths);
    ASSERT_TRUE(eventually([&] { return wizard() != 0; }))
        << "no \"" << kWizardTitle << "\" window; parlo said:\n"
        << parlo.output();
    // The application answers, but nothing listens for the shortcut and no model is loading.
    ASSERT_TRUE(eventually([] { return test::parloProperty("HotkeyActive").has_value(); }));
    EXPECT_EQ(test::parloProperty("HotkeyActive"), false);
    EXPECT_EQ(test::parloProperty("ModelReady"), false);

    // The wizard opens with the keyboard on Next; the button before it is Skip setup.
    ASSERT_TRUE(eventually([&] {
        const Window focus = test::focusedWindow(keys->display());
        return focus == wizard();
    })) << "the wizard never had the keyboard";
    keys->chord({XK_Shift_L, XK_Tab});
    keys->tap(XK_space);

    EXPECT_TRUE(eventually([&] { return wizard() == 0; })) << "the wizard stayed open";
    parlo.waitUntilReady();
    CapturingLogger logger;
    const UserDefaults settings(paths.settingsFile(), logger);
    EXPECT_TRUE(settings.boolean("onboardingOptedOut"));
    EXPECT_FALSE(settings.boolean("onboardingCompleted"));
    EXPECT_EQ(parlo.terminate(), 0);
}

TEST_F(OnboardingEndToEndTest, TheWizardIsNotShownOnceSkipped) {
    {
        CapturingLogger logger;
        UserDefaults(paths.settingsFile(), logger).set("onboardingOptedOut", true);
    }
    test::ParloProcess parlo(paths);
    parlo.waitUntilReady();
    EXPECT_EQ(wizard(), 0U);
    EXPECT_EQ(parlo.terminate(), 0);
}

}  // namespace
}  // namespace parlo
