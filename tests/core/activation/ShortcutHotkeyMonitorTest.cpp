/*
 * Drives ShortcutHotkeyMonitor through a fake global keyboard and checks the events it queues.
 * Shortcut presses alternate between pressed and cancelled, and Esc is grabbed only while a
 * recording is open, where it finishes the recording as released. The shortcut grab follows the
 * registry. The monitor owns the keyboard, and the test keeps a raw pointer to it. Grabs and
 * events settle only after the keyboard's scheduled steps have run, so tests call waitIdle before
 * checking them, either directly or through drain.
 */
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/activation/DictationShortcut.hpp"
#include "core/activation/ShortcutHotkeyMonitor.hpp"
#include "core/activation/ShortcutRegistry.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/core/activation/FakeGlobalKeyboard.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ShortcutHotkeyMonitorTest : public ::testing::Test {
  protected:
    ShortcutHotkeyMonitorTest() {
        // Recorded before the monitor is built, so the first start grabs this combination.
        registry.record(DictationShortcut::name, *KeyCombination::parse("Ctrl+Meta+R"));
        auto owned = std::make_unique<test::FakeGlobalKeyboard>();
        // The pointer stays usable only while the monitor that owns the keyboard is alive.
        keyboard = owned.get();
        monitor = std::make_unique<ShortcutHotkeyMonitor>(std::move(owned), registry, logger);
    }

    // The events delivered so far, once every scheduled step has run.
    std::vector<HotkeyEvent> drain() {
        keyboard->waitIdle();
        std::vector<HotkeyEvent> events;
        // Stops at the first empty result of tryNext, so only events already queued are collected
        // and the call does not wait.
        while (const auto event = monitor->events().tryNext()) {
            events.push_back(*event);
        }
        return events;
    }

    void startListening() {
        monitor->start();
        keyboard->waitIdle();
    }

    // Declaration order matters: the defaults file lives in dir, and defaults and registry are
    // built from the members above them.
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults{dir / "defaults.json", logger};
    ShortcutRegistry registry{defaults};
    test::FakeGlobalKeyboard* keyboard = nullptr;
    std::unique_ptr<ShortcutHotkeyMonitor> monitor;
};

TEST_F(ShortcutHotkeyMonitorTest, ShortcutThenEscFinishesAndTakesEscOnlyInBetween) {
    startListening();
    // pressEscape returns whether the monitor took the key; while idle, Esc is not grabbed.
    EXPECT_FALSE(keyboard->pressEscape()) << "Esc while idle reaches the application";

    ASSERT_TRUE(keyboard->pressShortcut());
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::pressed));
    EXPECT_TRUE(keyboard->escapeGrabbed());

    // Esc during a recording is taken, finishes the recording as released and gives up the Esc
    // grab.
    EXPECT_TRUE(keyboard->pressEscape());
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::released));
    EXPECT_FALSE(keyboard->escapeGrabbed());
    EXPECT_FALSE(keyboard->pressEscape()) << "after released, Esc reaches applications again";
    EXPECT_THAT(drain(), IsEmpty());
}

TEST_F(ShortcutHotkeyMonitorTest, ShortcutTwiceAbandonsAndLeavesEscAlone) {
    startListening();
    keyboard->pressShortcut();
    keyboard->pressShortcut();
    // The second press cancels rather than finishes and frees Esc; the third opens a new
    // recording, so the monitor was idle again.
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::pressed, HotkeyEvent::cancelled));
    EXPECT_FALSE(keyboard->escapeGrabbed());
    keyboard->pressShortcut();
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::pressed));
}

TEST_F(ShortcutHotkeyMonitorTest, DisarmEscFreesEscAndKeepsTheRecordingPhase) {
    startListening();
    keyboard->pressShortcut();
    // Only the Esc grab is dropped: Esc reaches applications, yet the next shortcut press still
    // counts as the closing one and cancels.
    monitor->disarmEsc();
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::pressed));
    EXPECT_FALSE(keyboard->pressEscape());
    EXPECT_THAT(drain(), IsEmpty());
    keyboard->pressShortcut();
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::cancelled));
}

TEST_F(ShortcutHotkeyMonitorTest, ARefusedEscGrabStillStartsTheRecording) {
    // With the Esc grab refused, the recording starts anyway; only the shortcut can end it.
    keyboard->refuse(/*shortcut=*/false, /*escape=*/true);
    startListening();
    keyboard->pressShortcut();
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::pressed));
    EXPECT_FALSE(keyboard->pressEscape());
    keyboard->pressShortcut();
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::cancelled));
}

TEST_F(ShortcutHotkeyMonitorTest, NothingIsGrabbedBeforeStartAndStartingTwiceListensOnce) {
    keyboard->waitIdle();
    EXPECT_EQ(keyboard->grabbedShortcut(), std::nullopt);
    monitor->start();
    monitor->start();
    keyboard->waitIdle();
    // The second start changes nothing, so the shortcut is grabbed once.
    EXPECT_EQ(keyboard->shortcutGrabs(), 1);
    EXPECT_EQ(keyboard->grabbedShortcut(), KeyCombination::parse("Ctrl+Meta+R"));
    EXPECT_EQ(monitor->shortcutGrab(), GrabOutcome::grabbed);
}

TEST_F(ShortcutHotkeyMonitorTest, StopReleasesEveryGrabAndEndsTheStreamOfAWaitingReader) {
    startListening();
    keyboard->pressShortcut();
    std::vector<HotkeyEvent> read;
    // next blocks while the stream is open; after pressed, the reader waits until stop ends the
    // stream.
    std::thread reader([&] {
        while (const auto event = monitor->events().next()) {
            read.push_back(*event);
        }
    });
    monitor->stop();
    reader.join();  // ends only because the stream ended
    EXPECT_THAT(read, ElementsAre(HotkeyEvent::pressed));
    EXPECT_EQ(keyboard->grabbedShortcut(), std::nullopt);
    EXPECT_FALSE(keyboard->escapeGrabbed());
}

TEST_F(ShortcutHotkeyMonitorTest, FollowsTheRecordedShortcutWhenItChangesOrIsCleared) {
    startListening();
    registry.record(DictationShortcut::name, *KeyCombination::parse("Alt+F9"));
    keyboard->waitIdle();
    EXPECT_EQ(keyboard->grabbedShortcut(), KeyCombination::parse("Alt+F9"));

    // Clearing drops the grab, so a press of the old shortcut is not delivered.
    registry.clear(DictationShortcut::name);
    keyboard->waitIdle();
    EXPECT_EQ(keyboard->grabbedShortcut(), std::nullopt);
    EXPECT_FALSE(keyboard->pressShortcut());

    registry.record(DictationShortcut::name, *KeyCombination::parse("Ctrl+Shift+D"));
    keyboard->waitIdle();
    EXPECT_EQ(keyboard->grabbedShortcut(), KeyCombination::parse("Ctrl+Shift+D"));
    keyboard->pressShortcut();
    EXPECT_THAT(drain(), ElementsAre(HotkeyEvent::pressed));
}

TEST_F(ShortcutHotkeyMonitorTest, AShortcutTakenByAnotherApplicationIsReported) {
    // A refused shortcut grab makes the monitor report taken and log one line naming the
    // combination in canonical text.
    keyboard->refuse(/*shortcut=*/true, /*escape=*/false);
    startListening();
    EXPECT_EQ(monitor->shortcutGrab(), GrabOutcome::taken);
    EXPECT_THAT(logger.lines(),
                ElementsAre("Parlo: the shortcut Ctrl+Meta+R is already taken by another "
                            "application; choose another one"));
}

TEST_F(ShortcutHotkeyMonitorTest, ShortcutPressesFromManyThreadsAlternatePressedAndCancelled) {
    startListening();
    std::vector<std::thread> pressers;
    // 4 threads × 25 presses give 100 events. Each press toggles the phase, so even indexes are
    // pressed and odd ones cancelled. After an even count the monitor ends idle with Esc free.
    for (int i = 0; i < 4; ++i) {
        pressers.emplace_back([this] {
            for (int j = 0; j < 25; ++j) {
                keyboard->pressShortcut();
            }
        });
    }
    for (auto& presser : pressers) {
        presser.join();
    }
    const std::vector<HotkeyEvent> events = drain();
    ASSERT_EQ(events.size(), 100U);
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i], i % 2 == 0 ? HotkeyEvent::pressed : HotkeyEvent::cancelled) << i;
    }
    EXPECT_FALSE(keyboard->escapeGrabbed());
}

}  // namespace
}  // namespace parlo
