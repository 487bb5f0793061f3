// What making the state and start() do once, and the speech model's preparation.

#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/activation/DictationShortcut.hpp"
#include "core/activation/KeyCombination.hpp"
#include "core/stt/STTError.hpp"
#include "core/util/Uuid.hpp"
#include "tests/support/AppStateHarness.hpp"
#include "tests/support/Eventually.hpp"

namespace parlo {
namespace {

using test::AppStateHarness;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reads the dictation shortcut straight from the settings and returns its portable text, or
// nullopt when none is recorded.
std::optional<std::string> recordedShortcut(UserDefaults& settings) {
    const auto combination = ShortcutRegistry(settings).shortcut(DictationShortcut::name);
    return combination ? std::optional(combination->portableText()) : std::nullopt;
}

// The default is installed only when the install flag is unset and no shortcut is recorded; the
// flag ends up set in every case.
TEST(Startup, TheDefaultShortcutIsInstalledOnceAndNeverOverTheUsersChoice) {
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> before;
        std::optional<std::string> shortcut;
    };
    const std::vector<Case> cases{
        {"first launch", [](UserDefaults&) {}, "Ctrl+Meta+R"},
        {"cleared by the user",
         [](UserDefaults& s) { s.set("didInstallDefaultDictationShortcut", true); }, std::nullopt},
        {"chosen before the flag existed",
         [](UserDefaults& s) {
             ShortcutRegistry(s).record(DictationShortcut::name, *KeyCombination::parse("Alt+F9"));
         },
         "Alt+F9"},
    };
    for (const Case& c : cases) {
        AppStateHarness h;
        c.before(*h.settings);
        // The two legacy keys are set so the test can check that making the state removes them.
        h.settings->set("activationKey", "legacy");
        h.settings->set("editorCustomPrompts", "legacy");
        auto state = h.make();
        EXPECT_EQ(recordedShortcut(*h.settings), c.shortcut) << c.name;
        EXPECT_EQ(state->snapshot().dictationShortcutSet, c.shortcut.has_value()) << c.name;
        EXPECT_TRUE(h.settings->boolean("didInstallDefaultDictationShortcut")) << c.name;
        EXPECT_FALSE(h.settings->object("activationKey")) << c.name;
        EXPECT_FALSE(h.settings->object("editorCustomPrompts")) << c.name;

        // A second launch leaves the shortcut as it is.
        ShortcutRegistry(*h.settings).clear(DictationShortcut::name);
        state = h.make();
        EXPECT_EQ(recordedShortcut(*h.settings), std::nullopt) << c.name;
    }
}

// These values hold right after `make()`, before `start()` is called.
TEST(Startup, InitialValues) {
    AppStateHarness h;
    h.aiAvailable = false;
    auto state = h.make();
    const AppStateValues v = state->snapshot();
    EXPECT_EQ(v.status, "Idle");
    EXPECT_EQ(v.lastShape.id, "generic");
    EXPECT_EQ(v.availableShapes.size(), 5U);
    EXPECT_FALSE(v.aiAvailable);
    EXPECT_FALSE(v.modelReady);
    EXPECT_TRUE(v.accessibilityTrusted);
    EXPECT_FALSE(v.hotkeyActive);
    // The file-transcription status starts idle.
    EXPECT_EQ(v.transcribeStatus, FileTranscribeStatus::idle());
}

// Setting changes are delivered through the main queue, so the snapshot changes only after that
// queue runs.
TEST(Startup, SettingsChangesReachTheStateOnTheGuiThread) {
    AppStateHarness h;
    // The flag is set so no default shortcut is installed, and `dictationShortcutSet` starts
    // false.
    h.settings->set("didInstallDefaultDictationShortcut", true);
    auto state = h.make();
    ShapeStore(*h.settings).addCustom("Haiku", "Answer in a haiku.");
    ShortcutRegistry(*h.settings).record(DictationShortcut::name, *KeyCombination::parse("F8"));
    // Five is the built-in shape count; the custom "Haiku" is not counted yet.
    EXPECT_EQ(state->snapshot().availableShapes.size(), 5U);  // not before the GUI thread runs
    EXPECT_FALSE(state->snapshot().dictationShortcutSet);

    h.mainQueue->runReady();
    EXPECT_EQ(state->snapshot().availableShapes.back().name, "Haiku");
    EXPECT_TRUE(state->snapshot().dictationShortcutSet);

    state.reset();
    // Running the queue after the state is destroyed must not reach it, and the test passes if
    // this does not fail.
    h.settings->set("anything", 1);
    h.mainQueue->runReady();  // a change after the state is gone reaches nothing
}

// `start()` prepares only the system engine's model; it warms up the editor only when polishing is
// on and a model was there at launch; it prewarms the capture once.
TEST(Startup, StartPreparesTheSystemModelAndWarmsUpOnce) {
    struct Case {
        const char* name;
        const char* engine;
        bool aiAvailable;
        std::optional<bool> polish;
        bool prepared;
        bool warmedUp;
    };
    const Case cases[] = {
        {"system engine, model answers", "system", true, std::nullopt, true, true},
        {"whisper engine", "whisper", true, std::nullopt, false, true},
        {"polish off", "system", true, false, true, false},
        {"no language model", "system", false, std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        AppStateHarness h;
        h.settings->set("sttEngine", c.engine);
        if (c.polish) {
            h.settings->set("aiPolishEnabled", *c.polish);
        }
        h.aiAvailable = c.aiAvailable;
        // Accessibility is off for the first start, so the second start can show that the flag is
        // refreshed.
        h.accessibility = false;
        auto state = h.make();
        state->start();
        state->waitForBackgroundWork();
        EXPECT_EQ(state->snapshot().modelReady, c.prepared) << c.name;
        EXPECT_EQ(h.systemEngine->preparations(), c.prepared ? 1 : 0) << c.name;
        EXPECT_THAT(h.whisperModelsMade(), IsEmpty()) << c.name;
        EXPECT_EQ(state->snapshot().aiWarmedUp, c.warmedUp) << c.name;
        EXPECT_EQ(h.capture->prewarms(), 1) << c.name;
        EXPECT_FALSE(state->snapshot().accessibilityTrusted) << c.name;

        // Again: only the accessibility flag is refreshed.
        h.accessibility = true;
        state->start();
        state->waitForBackgroundWork();
        EXPECT_TRUE(state->snapshot().accessibilityTrusted) << c.name;
        EXPECT_EQ(h.capture->prewarms(), 1) << c.name;
        EXPECT_EQ(h.editor->prewarms(), c.warmedUp ? 1 : 0) << c.name;
    }
}

TEST(Startup, ExpiredHistoryIsPurgedOncePerLaunch) {
    struct Case {
        std::optional<SettingsValue> retention;
        // The default (absent) and the string "10" both keep only the 8- and 29-day records; 7
        // days keeps none, and 0 keeps all three.
        std::size_t kept;  // of records 8, 29 and 31 days old
    };
    const Case cases[] = {
        {std::nullopt, 2}, {SettingsValue("10"), 2}, {SettingsValue(7), 0}, {SettingsValue(0), 3}};
    for (const Case& c : cases) {
        AppStateHarness h;
        h.settings->set("historyEnabled", true);
        if (c.retention) {
            h.settings->set("historyRetentionDays", *c.retention);
        }
        auto state = h.make();
        // Records are backdated from the harness clock, which the purge is assumed to read as
        // "now".
        for (const int days : {8, 29, 31}) {
            state->historyStore()->add(
                HistoryRecord{newUuidString(), h.clock->now() - std::chrono::hours(24 * days),
                              std::nullopt, "generic", "Generic", "raw", "polished"});
        }
        state->start();
        state->waitForBackgroundWork();
        EXPECT_EQ(state->historyStore()->count(), static_cast<std::int64_t>(c.kept));
    }
}

TEST(ModelPreparation, APressWaitsForTheModelWithTheDownloadIndicator) {
    AppStateHarness h;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Preparation reports half progress and then blocks until released, so the test can look at
    // the in-between state.
    h.systemEngine->onPrepare([released](const ProgressSink& progress) {
        progress(0.5);
        released.wait();
    });
    auto state = h.make();

    state->handle(HotkeyEvent::pressed);
    // The press starts preparation in the background, so the test polls until progress reaches
    // 0.5.
    ASSERT_TRUE(test::eventually([&] { return state->snapshot().modelProgress == 0.5; }));
    EXPECT_EQ(state->snapshot().status, "Preparing…");
    EXPECT_TRUE(state->snapshot().isDownloadingHUD);
    state->handle(HotkeyEvent::pressed);  // a second press does not start a second preparation
    release.set_value();
    state->waitForBackgroundWork();

    EXPECT_EQ(h.systemEngine->preparations(), 1);
    EXPECT_TRUE(state->snapshot().modelReady);
    EXPECT_EQ(state->snapshot().modelProgress, std::nullopt);
    // After preparation the indicator is left on a full bar, and recording does not start by
    // itself.
    EXPECT_EQ(h.indicator->last(), "downloading 1");  // a full bar until the next press
    EXPECT_EQ(h.capture->starts(), 0);

    // Cancelling hides the indicator; with the model ready, the next press records at once.
    state->handle(HotkeyEvent::cancelled);
    EXPECT_EQ(state->snapshot().status, "Idle");
    EXPECT_FALSE(state->snapshot().isDownloadingHUD);
    EXPECT_EQ(h.indicator->last(), "hide");
    state->handle(HotkeyEvent::pressed);
    EXPECT_EQ(state->snapshot().status, "Recording");
}

TEST(ModelPreparation, EscBeforeTheModelIsReadySaysItIsStillDownloading) {
    AppStateHarness h;
    // Each preparation fails with modelNotInstalled.
    h.systemEngine->onPrepare([](const ProgressSink&) { throw STTError::modelNotInstalled(); });
    auto state = h.make();
    state->handle(HotkeyEvent::pressed);
    state->waitForBackgroundWork();
    EXPECT_TRUE(h.logger->contains("Parlo: STT model prepare failed: modelNotInstalled"));
    state->handle(HotkeyEvent::released);
    // Releasing the key after a failed preparation shows this status, not the download indicator.
    EXPECT_EQ(state->snapshot().status, "Model downloading…");
    EXPECT_FALSE(state->snapshot().isDownloadingHUD);

    state->handle(HotkeyEvent::pressed);  // a failed preparation is tried again
    state->waitForBackgroundWork();
    // Two preparations, one per press, show that the failure was not cached.
    EXPECT_EQ(h.systemEngine->preparations(), 2);
}

// Whisper is skipped by `start()`; the first press makes the named model and shows the full-bar
// indicator like the system engine does.
TEST(ModelPreparation, WhisperIsPreparedByTheFirstPress) {
    AppStateHarness h;
    h.settings->set("sttEngine", "whisper");
    auto state = h.make();
    state->start();
    state->waitForBackgroundWork();
    EXPECT_FALSE(state->snapshot().modelReady);

    state->handle(HotkeyEvent::pressed);
    state->waitForBackgroundWork();
    EXPECT_THAT(h.whisperModelsMade(), ElementsAre("openai_whisper-large-v3-turbo"));
    EXPECT_TRUE(state->snapshot().modelReady);
    EXPECT_EQ(h.indicator->last(), "downloading 1");
    state->handle(HotkeyEvent::cancelled);
    state->handle(HotkeyEvent::pressed);
    EXPECT_EQ(state->snapshot().status, "Recording");
}

}  // namespace
}  // namespace parlo
