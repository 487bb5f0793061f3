// The shortcut monitor on a real X server: the test presses keys with XTest and a separate client
// window reports what reaches it.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/activation/DictationShortcut.hpp"
#include "core/activation/ShortcutHotkeyMonitor.hpp"
#include "core/activation/ShortcutRegistry.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "platform/linux/X11ErrorTrap.hpp"
#include "platform/linux/X11GlobalKeyboard.hpp"
#include "tests/platform/DesktopTestSession.hpp"
#include "tests/support/DesktopLock.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestClientProcess.hpp"
#include "tests/support/XTestKeys.hpp"

namespace parlo {
namespace {

// Key codes as the test client reports them. hexKey turns them into the hex in its "key <hex> "
// lines; for example, kQtKeyX 0x58 gives "key 58 ".
constexpr int kQtKeyEscape = 0x01000000;
constexpr int kQtKeyR = 0x52;
constexpr int kQtKeyX = 0x58;

// SetUp gives the client the focus before any key is pressed, so typed keys go to it. The shortcut
// is recorded before the monitor is built. dir, logger, defaults and registry are declared in this
// order because each refers to the ones before it. monitor is declared last, so it is destroyed
// first while they still exist.
class GlobalShortcutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::inTestSession()) {
            GTEST_SKIP() << "needs the X display of scripts/test-session";
        }
        lock = std::make_unique<test::DesktopLock>();
        client = std::make_unique<test::TestClientProcess>();
        client->focus();
        keys = std::make_unique<test::XTestKeys>();
        registry.record(DictationShortcut::name, *KeyCombination::parse("Ctrl+Meta+R"));
        monitor = std::make_unique<ShortcutHotkeyMonitor>(std::make_unique<X11GlobalKeyboard>(),
                                                          registry, logger);
    }

    // start does not wait for the grab. The poll waits for shortcutGrab to leave notGrabbed, then
    // requires grabbed rather than taken or noDisplay.
    void startMonitor() {
        monitor->start();
        ASSERT_TRUE(
            test::eventually([&] { return monitor->shortcutGrab() != GrabOutcome::notGrabbed; }));
        ASSERT_EQ(monitor->shortcutGrab(), GrabOutcome::grabbed);
    }

    // Bounded by a minute, so a missing event fails the comparison instead of blocking the test
    // indefinitely.
    std::optional<HotkeyEvent> nextEvent() {
        return monitor->events().next(std::chrono::minutes(1));
    }
    void pressShortcut() { keys->chord({XK_Control_L, XK_Super_L, XK_r}); }

    // Types a marker key and waits until the client has it: every key pressed before has then
    // reached the client, or never will.
    void waitForMarker() {
        keys->tap(XK_x);
        client->waitFor("key " + hexKey(kQtKeyX) + " ");
    }

    // The trailing space stops a shorter code from matching as a prefix of a longer one: "key 5"
    // would otherwise count "key 58 " lines.
    int keysSeen(int qtKey) const {
        int count = 0;
        for (const std::string& line : client->lines()) {
            count += line.starts_with("key " + hexKey(qtKey) + " ") ? 1 : 0;
        }
        return count;
    }

    static std::string hexKey(int qtKey) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%x", qtKey);
        return buffer;
    }

    // Whether some client holds a grab on plain Esc: our own attempt to grab it is then refused.
    bool escapeGrabbedElsewhere() {
        // The grab is on the root window with no modifiers. A nonzero result from trap.sync means
        // the server reported an error for it. A grab that succeeded is released at once, so the
        // probe leaves nothing behind.
        Display* display = keys->display();
        const KeyCode esc = XKeysymToKeycode(display, XK_Escape);
        X11ErrorTrap trap(display);
        XGrabKey(display, esc, 0, DefaultRootWindow(display), 0, GrabModeAsync, GrabModeAsync);
        const bool refused = trap.sync() != 0;
        if (!refused) {
            XUngrabKey(display, esc, 0, DefaultRootWindow(display));
            trap.sync();
        }
        return refused;
    }

    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults{dir / "defaults.json", logger};
    ShortcutRegistry registry{defaults};
    std::unique_ptr<test::DesktopLock> lock;
    std::unique_ptr<test::TestClientProcess> client;
    std::unique_ptr<test::XTestKeys> keys;
    std::unique_ptr<ShortcutHotkeyMonitor> monitor;
};

// The shortcut starts dictation and Esc ends it. The monitor swallows both keys; the marker makes
// sure that, had they leaked, they would already be counted.
TEST_F(GlobalShortcutTest, ShortcutThenEscFinishesAndTheClientNeverSeesEitherKey) {
    startMonitor();
    pressShortcut();
    EXPECT_EQ(nextEvent(), HotkeyEvent::pressed);
    keys->tap(XK_Escape);
    EXPECT_EQ(nextEvent(), HotkeyEvent::released);
    waitForMarker();
    EXPECT_EQ(keysSeen(kQtKeyEscape), 0);
    EXPECT_EQ(keysSeen(kQtKeyR), 0);

    // After released, Esc reaches the client again.
    keys->tap(XK_Escape);
    waitForMarker();
    EXPECT_EQ(keysSeen(kQtKeyEscape), 1);
    // The second Esc, pressed while idle, produced no event.
    EXPECT_EQ(monitor->events().tryNext(), std::nullopt);
}

// An idle Esc passes through (count 1). During dictation, Shift+Esc and Ctrl+Esc finish it just as
// plain Esc does. The final count, still 1, shows that those modified presses were swallowed too.
TEST_F(GlobalShortcutTest, EscWhileIdleReachesTheClientAndShiftEscFinishesLikeEsc) {
    startMonitor();
    keys->tap(XK_Escape);
    waitForMarker();
    EXPECT_EQ(keysSeen(kQtKeyEscape), 1);

    pressShortcut();
    EXPECT_EQ(nextEvent(), HotkeyEvent::pressed) << "the idle Esc made no event";
    keys->chord({XK_Shift_L, XK_Escape});
    EXPECT_EQ(nextEvent(), HotkeyEvent::released);
    pressShortcut();
    EXPECT_EQ(nextEvent(), HotkeyEvent::pressed);
    keys->chord({XK_Control_L, XK_Escape});
    EXPECT_EQ(nextEvent(), HotkeyEvent::released);
    waitForMarker();
    EXPECT_EQ(keysSeen(kQtKeyEscape), 1);
}

// While dictation runs, the monitor's own Esc grab makes the probe see a refusal. disarmEsc drops
// that grab asynchronously, hence the poll. Esc then reaches the client, and the next shortcut
// press reports cancelled rather than released.
TEST_F(GlobalShortcutTest, DisarmEscLetsEscThroughAndTheNextShortcutCancels) {
    startMonitor();
    pressShortcut();
    EXPECT_EQ(nextEvent(), HotkeyEvent::pressed);
    EXPECT_TRUE(escapeGrabbedElsewhere());
    monitor->disarmEsc();
    ASSERT_TRUE(test::eventually([&] { return !escapeGrabbedElsewhere(); }));

    keys->tap(XK_Escape);
    waitForMarker();
    EXPECT_EQ(keysSeen(kQtKeyEscape), 1);
    pressShortcut();
    EXPECT_EQ(nextEvent(), HotkeyEvent::cancelled);
}

// Each lock key adds a modifier bit that the grab must tolerate. The second press cancels, so the
// monitor is idle before the next round, and the second tap turns the lock off again for later
// tests.
TEST_F(GlobalShortcutTest, TheShortcutWorksWithCapsLockOrNumLockOn) {
    startMonitor();
    for (const KeySym lockKey : {XK_Caps_Lock, XK_Num_Lock}) {
        keys->tap(lockKey);
        pressShortcut();
        EXPECT_EQ(nextEvent(), HotkeyEvent::pressed);
        pressShortcut();
        EXPECT_EQ(nextEvent(), HotkeyEvent::cancelled);
        keys->tap(lockKey);
    }
}

// The test's own connection grabs Ctrl+Super+R on the root window before the monitor starts, so
// the monitor finds the combination taken and logs why.
TEST_F(GlobalShortcutTest, AShortcutAnotherClientHoldsIsReportedAndANewOneIsGrabbed) {
    Display* display = keys->display();
    const KeyCode r = XKeysymToKeycode(display, XK_r);
    XGrabKey(display, r, ControlMask | Mod4Mask, DefaultRootWindow(display), 0, GrabModeAsync,
             GrabModeAsync);
    XSync(display, 0);

    monitor->start();
    ASSERT_TRUE(test::eventually([&] { return monitor->shortcutGrab() == GrabOutcome::taken; }));
    EXPECT_TRUE(logger.contains(
        "Parlo: the shortcut Ctrl+Meta+R is already taken by another application; choose "
        "another one"));

    // Recording a new shortcut makes the running monitor grab again, without a restart. The test's
    // grab is released at the end so later tests can take the combination.
    registry.record(DictationShortcut::name, *KeyCombination::parse("Ctrl+Alt+D"));
    ASSERT_TRUE(test::eventually([&] { return monitor->shortcutGrab() == GrabOutcome::grabbed; }));
    keys->chord({XK_Control_L, XK_Alt_L, XK_d});
    EXPECT_EQ(nextEvent(), HotkeyEvent::pressed);
    XUngrabKey(display, r, ControlMask | Mod4Mask, DefaultRootWindow(display));
    XSync(display, 0);
}

// Uses no fixture and no session check, so it also runs outside the test session. After stop, next
// without a timeout is expected to return nullopt rather than wait.
TEST(GlobalShortcutWithoutDisplay, SaysSoAndNeverCrashes) {
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults(dir / "defaults.json", logger);
    ShortcutRegistry registry(defaults);
    registry.record(DictationShortcut::name, *KeyCombination::parse("Ctrl+Meta+R"));
    ShortcutHotkeyMonitor monitor(std::make_unique<X11GlobalKeyboard>(":9876"), registry, logger);
    monitor.start();
    ASSERT_TRUE(test::eventually([&] { return monitor.shortcutGrab() == GrabOutcome::noDisplay; }));
    monitor.stop();
    EXPECT_EQ(monitor.events().next(), std::nullopt);
}

}  // namespace
}  // namespace parlo
