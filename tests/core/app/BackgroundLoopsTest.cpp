// The loops start() runs on their own threads, with time moved by hand.

#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/AppStateHarness.hpp"
#include "tests/support/Eventually.hpp"

namespace parlo {
namespace {

using test::AppStateHarness;
using test::eventually;
using ::testing::ElementsAre;

TEST(BackgroundLoops, DictationWaitsForAPermissionThatLetsItWatchTheShortcut) {
    AppStateHarness h;
    h.accessibility = false;
    h.inputMonitoring = false;
    auto state = h.makeReady();
    state->start();
    h.sleeper->waitForSleepers(3);  // the permission retry and the two monitors
    EXPECT_EQ(state->snapshot().status, "Permission needed");
    EXPECT_FALSE(state->snapshot().hotkeyActive);

    h.sleeper->advance(std::chrono::seconds(2));  // still missing: retried
    h.sleeper->waitForSleepers(3);
    EXPECT_FALSE(state->snapshot().hotkeyActive);

    h.inputMonitoring = true;
    h.sleeper->advance(std::chrono::seconds(2));
    ASSERT_TRUE(eventually([&] { return state->snapshot().hotkeyActive; }));
    // The observer notes the status after the state has it: wait for the note itself.
    ASSERT_TRUE(eventually([&] { return h.statuses().size() >= 2; }));
    EXPECT_EQ(state->snapshot().status, "Idle");
    EXPECT_THAT(h.statuses(), ElementsAre("Permission needed", "Idle"));
    // Stopping ends the monitors' pauses at once, without the clock moving.
}

TEST(BackgroundLoops, TheMicrophoneIsCheckedEveryTwoSeconds) {
    AppStateHarness h;
    h.microphone = false;
    auto state = h.makeReady();
    state->start();
    ASSERT_TRUE(eventually([&] { return state->snapshot().micDenied; }));
    h.microphone = true;
    h.sleeper->waitForSleepers(2);
    h.sleeper->advance(std::chrono::seconds(2));
    ASSERT_TRUE(eventually([&] { return !state->snapshot().micDenied; }));
}

TEST(BackgroundLoops, AGrantedAccessibilityPermissionRestartsTheApplication) {
    AppStateHarness h;
    h.accessibility = false;
    h.application->onboardingOpen = true;
    auto state = h.makeReady();
    state->start();
    h.sleeper->waitForSleepers(2);  // the microphone and accessibility monitors
    EXPECT_FALSE(state->snapshot().accessibilityTrusted);

    h.sleeper->advance(std::chrono::seconds(3));  // onboarding open: no probe
    h.sleeper->waitForSleepers(2);
    h.application->onboardingOpen = false;
    h.sleeper->advance(std::chrono::seconds(3));  // probed, still not granted
    h.sleeper->waitForSleepers(2);
    EXPECT_EQ(h.probes, 1);
    EXPECT_FALSE(state->snapshot().accessibilityTrusted);

    h.freshProcessTrusted = true;
    h.sleeper->advance(std::chrono::seconds(3));
    h.sleeper->waitForSleepers(2);  // now waiting out the restart delay
    EXPECT_TRUE(state->snapshot().accessibilityTrusted);
    EXPECT_THAT(h.indicator->notices(),
                ElementsAre("Accessibility enabled — restarting Parlo to apply…"));
    EXPECT_EQ(h.application->restarts(), 0);
    h.sleeper->advance(std::chrono::milliseconds(1200));
    ASSERT_TRUE(eventually([&] { return h.application->restarts() == 1; }));
}

TEST(BackgroundLoops, TheMicrophoneLevelReachesTheIndicatorWhileRecording) {
    AppStateHarness h;
    auto state = h.makeReady();
    state->start();
    state->handle(HotkeyEvent::pressed);
    h.capture->levelStream().send(0.2F);
    // The indicator hears of the level after the state does: wait for the last effect.
    ASSERT_TRUE(eventually([&] { return h.indicator->calls().size() >= 2; }));
    EXPECT_THAT(h.indicator->calls(), ElementsAre("recording 0", "recording 0.2"));
    EXPECT_EQ(state->snapshot().level, 0.2F);
}

TEST(LevelRelay, LevelsOutsideARecordingAreDropped) {
    AppProperties properties;
    test::RecordingIndicatorSpy spy;
    SerialIndicator indicator(spy);
    test::ScriptedCapture capture;
    LevelRelay relay(properties, indicator, capture);

    relay.relay(0.1F);  // before the recording opened
    indicator.openRecording();
    relay.relay(0.2F);
    indicator.hide();
    relay.relay(0.3F);  // late: the recording has ended
    EXPECT_EQ(properties.snapshot().level, 0.2F);
    EXPECT_THAT(spy.calls(), ElementsAre("recording 0", "recording 0.2", "hide"));
}

TEST(BackgroundLoops, EventsDuringADictationWaitTheirTurn) {
    AppStateHarness h;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    h.systemEngine->onTranscribe([released](std::span<const float>) {
        released.wait();
        return Transcript{"hello world", {}};
    });
    auto state = h.makeReady();
    state->start();
    ASSERT_TRUE(eventually([&] { return state->snapshot().hotkeyActive; }));

    h.capture->script(AppStateHarness::speech());
    h.capture->script(std::vector<float>(1'000, 0.5F));
    h.monitor->send(HotkeyEvent::pressed);
    h.monitor->send(HotkeyEvent::released);
    ASSERT_TRUE(eventually([&] { return h.systemEngine->transcriptions() == 1; }));
    h.monitor->send(HotkeyEvent::pressed);  // while transcribing
    h.monitor->send(HotkeyEvent::released);
    EXPECT_EQ(h.capture->starts(), 1);

    release.set_value();
    ASSERT_TRUE(eventually([&] { return h.capture->stops() == 2; }));
    h.monitor->finish();  // the stream ends: the loop returns
    state->stop();
    EXPECT_THAT(h.statuses(), ElementsAre("Recording", "Transcribing", "Editing", "Injecting",
                                          "Idle", "Recording", "Idle"));
    EXPECT_THAT(h.spyInjector->calls(), ElementsAre("Polished: hello world"));
}

}  // namespace
}  // namespace parlo
