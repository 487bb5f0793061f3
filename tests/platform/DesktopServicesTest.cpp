// The real service set of the application, composed and started in the test session.

#include <memory>

#include <gtest/gtest.h>

#include "core/app/AppState.hpp"
#include "core/util/ManualMainQueue.hpp"
#include "platform/linux/DesktopServices.hpp"
#include "tests/client/TestClientPath.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/ApplicationControlSpy.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/EditWindowSpy.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/PasteboardSpy.hpp"
#include "tests/support/RecordingIndicatorSpy.hpp"
#include "tests/support/RewritePanelSpy.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

TEST(DesktopServices, TheComposedStateWatchesTheShortcutAndLoadsTheSystemModel) {
    if (!test::inTestSession()) {
        GTEST_SKIP() << "needs the services of scripts/test-session";
    }
    // The lock lives for the whole test, including the state's teardown at the end.
    const test::DesktopLock lock;  // the shortcut grab is desktop-wide
    test::TempDir dir;
    FakeClock clock;
    auto indicator = std::make_shared<test::RecordingIndicatorSpy>();
    // Building gets a ManualMainQueue on a FakeClock and spies for every user-facing surface. Its
    // folders lie under the temporary directory, so the files it creates land there and not in the
    // user's real folders.
    auto state = std::make_unique<AppState>(DesktopServices::build(
        {std::make_shared<ManualMainQueue>(clock), indicator,
         std::make_shared<test::RewritePanelSpy>(), std::make_shared<test::EditWindowSpy>(),
         std::make_shared<test::PasteboardSpy>(), std::make_shared<test::ApplicationControlSpy>()},
        XdgPaths(dir / "config", dir / "data"), test::kParloPath));

    // These four checks come before start: building alone already records the shortcut, offers
    // five shapes, and writes defaults.json and brindlex.sqlite3 under a Parlo subfolder of the
    // config and data paths.
    EXPECT_TRUE(state->snapshot().dictationShortcutSet);
    EXPECT_EQ(state->snapshot().availableShapes.size(), 5U);
    EXPECT_TRUE(std::filesystem::exists(dir / "config/Parlo/defaults.json"));
    EXPECT_TRUE(std::filesystem::exists(dir / "data/Parlo/brindlex.sqlite3"));

    state->start();
    EXPECT_TRUE(state->snapshot().accessibilityTrusted);  // the session's display has XTEST
    // The grab happens after start returns, so hotkeyActive is polled. modelReady is read only
    // after waitForBackgroundWork, because the model loads in the background.
    ASSERT_TRUE(test::eventually([&] { return state->snapshot().hotkeyActive; }));
    state->waitForBackgroundWork();
    EXPECT_TRUE(state->snapshot().modelReady);  // PocketSphinx's model is installed
    state.reset();                              // stops every loop without waiting out a poll
}

}  // namespace
}  // namespace parlo
