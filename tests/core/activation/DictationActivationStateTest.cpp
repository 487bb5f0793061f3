/*
 * Checks the idle and recording phases of DictationActivationState. Each gesture moves the state
 * from one phase to the next and may give a hotkey event; the tests use one-step tables and longer
 * sequences. Also checks that FakeHotkeyMonitor delivers events from one shared stream, which ends
 * when the monitor stops or finishes.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/activation/DictationActivationState.hpp"
#include "core/activation/FakeHotkeyMonitor.hpp"

namespace parlo {
namespace {

using Phase = DictationActivationState::Phase;
using Gesture = DictationGesture;
using Event = std::optional<HotkeyEvent>;

// Each row starts from a fresh state and applies one gesture.
TEST(DictationActivationState, FollowsTheTransitionTable) {
    struct Row {
        Phase before;
        Gesture gesture;
        Phase after;
        Event event;
    };
    const Row table[] = {
        {Phase::idle, Gesture::shortcut, Phase::recording, HotkeyEvent::pressed},
        {Phase::idle, Gesture::esc, Phase::idle, std::nullopt},
        {Phase::recording, Gesture::esc, Phase::idle, HotkeyEvent::released},
        {Phase::recording, Gesture::shortcut, Phase::idle, HotkeyEvent::cancelled},
    };
    for (const auto& row : table) {
        DictationActivationState state;
        // Recording can only be reached by a shortcut from idle, so that step comes first.
        if (row.before == Phase::recording) {
            state.apply(Gesture::shortcut);
        }
        ASSERT_EQ(state.phase(), row.before);
        // Esc while idle gives no event and leaves the phase as it was.
        EXPECT_EQ(state.apply(row.gesture), row.event);
        EXPECT_EQ(state.phase(), row.after);
    }
}

TEST(DictationActivationState, GestureSequencesGiveTheirEvents) {
    struct Case {
        std::vector<Gesture> gestures;
        std::vector<Event> events;
        Phase end;
    };
    const Case cases[] = {
        {{Gesture::esc, Gesture::esc, Gesture::esc},
         {std::nullopt, std::nullopt, std::nullopt},
         Phase::idle},
        {{Gesture::shortcut, Gesture::esc},
         {HotkeyEvent::pressed, HotkeyEvent::released},
         Phase::idle},
        {{Gesture::shortcut, Gesture::shortcut, Gesture::shortcut},
         {HotkeyEvent::pressed, HotkeyEvent::cancelled, HotkeyEvent::pressed},
         Phase::recording},
        {{Gesture::shortcut, Gesture::esc, Gesture::esc},
         {HotkeyEvent::pressed, HotkeyEvent::released, std::nullopt},
         Phase::idle},
    };
    for (const auto& c : cases) {
        DictationActivationState state;
        std::vector<Event> events;
        for (const auto gesture : c.gestures) {
            events.push_back(state.apply(gesture));
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(state.phase(), c.end);
    }
}

TEST(FakeHotkeyMonitor, DeliversWhatWasSentThenEndsItsStreamWhenStopped) {
    FakeHotkeyMonitor monitor;
    monitor.start();
    monitor.send(HotkeyEvent::pressed);
    monitor.send(HotkeyEvent::released);
    monitor.disarmEsc();
    monitor.stop();
    // This comes after stop, so it never reaches the stream.
    monitor.send(HotkeyEvent::pressed);  // after the end: never delivered

    // Every call hands out the one stream: what a reader took through one call is gone for
    // the next, never replayed.
    std::vector<HotkeyEvent> delivered;
    if (auto first = monitor.events().next()) {
        delivered.push_back(*first);
    }
    // Only the events that the first call did not hand out are left here.
    while (auto event = monitor.events().next()) {
        delivered.push_back(*event);
    }
    EXPECT_EQ(delivered, (std::vector{HotkeyEvent::pressed, HotkeyEvent::released}));
}

TEST(FakeHotkeyMonitor, FinishWakesAReaderWaitingOnAnotherThread) {
    FakeHotkeyMonitor monitor;
    std::vector<HotkeyEvent> delivered;
    // The reader thread blocks in next() until an event arrives or the stream ends.
    std::jthread reader([&] {
        while (auto event = monitor.events().next()) {
            delivered.push_back(*event);
        }
    });
    monitor.send(HotkeyEvent::cancelled);
    // finish ends the stream, so the reader's loop stops and join returns with the one event
    // delivered.
    monitor.finish();
    reader.join();
    EXPECT_EQ(delivered, std::vector{HotkeyEvent::cancelled});
}

}  // namespace
}  // namespace parlo
