// One dictation at a time, event by event, on the test's thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/inject/InjectionError.hpp"
#include "core/pipeline/DictationStatus.hpp"
#include "core/stt/STTError.hpp"
#include "tests/support/AppStateHarness.hpp"
#include "tests/support/ThrowingTextInjector.hpp"

namespace parlo {
namespace {

using test::AppStateHarness;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each test gets a fresh AppStateHarness.
class DictationLoopTest : public ::testing::Test {
  protected:
    AppStateHarness h;

    std::int64_t dictationsCounted() {
        // Reads the all-time dictation count from usage statistics kept in the harness settings.
        return UsageStatsStore(*h.settings).summary(h.clock->now()).allTime.dictations;
    }
};

TEST_F(DictationLoopTest, ASpokenDictationIsTranscribedPolishedRecordedAndInserted) {
    h.settings->set("historyEnabled", true);
    h.appContext->set("org.gnome.TextEditor");
    auto state = h.makeReady();

    // Runs one press and release with these samples; 16'000 samples are counted as 1.0 seconds in
    // the usage check below.
    h.dictate(*state, AppStateHarness::speech(16'000));

    EXPECT_THAT(h.statuses(),
                ElementsAre("Recording", "Transcribing", "Editing", "Injecting", "Idle"));
    EXPECT_THAT(h.spyInjector->calls(), ElementsAre("Polished: hello world"));
    // The first polish warns that the model is warming up, since none has answered yet; aiWarmedUp
    // is true afterwards.
    EXPECT_THAT(h.indicator->calls(),
                ElementsAre("recording 0", "hide", "notice Polishing — warming up the AI…"));
    const AppStateValues v = state->snapshot();
    EXPECT_THAT(v.history, ElementsAre("Polished: hello world"));
    EXPECT_EQ(v.lastOutput, "Polished: hello world");
    EXPECT_EQ(v.lastShape.id, "generic");
    EXPECT_TRUE(v.aiWarmedUp);
    EXPECT_TRUE(v.accessibilityTrusted);
    // With accessibility granted, the output is inserted and the clipboard keeps its earlier text.
    EXPECT_EQ(h.pasteboard->text(), "before");

    const auto usage = UsageStatsStore(*h.settings).summary(h.clock->now()).allTime;
    EXPECT_EQ(usage.dictations, 1);
    // Three words: usage counts the polished output "Polished: hello world", not the two-word raw
    // transcript.
    EXPECT_EQ(usage.words, 3);
    EXPECT_DOUBLE_EQ(usage.seconds, 1.0);

    const auto records = state->historyStore()->all();
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].appBundleID, "org.gnome.TextEditor");
    EXPECT_EQ(records[0].shapeID, "generic");
    EXPECT_EQ(records[0].shapeName, "Generic");
    EXPECT_EQ(records[0].raw, "hello world");
    EXPECT_EQ(records[0].polished, "Polished: hello world");
    // 36 characters matches the hyphenated text form of a UUID.
    EXPECT_EQ(records[0].id.size(), 36U);
}

TEST_F(DictationLoopTest, RecordingsTooShortOrTooQuietAreDiscardedKeepingTheForcedShape) {
    // 4'000 samples is long enough to keep, since 3'999 loud samples are discarded below; an RMS
    // of exactly 0.005 still counts as too quiet.
    std::vector<float> exactlySilent(4'000, 0.005F);
    exactlySilent.back() = 0x1.61110cp-8F;  // root mean square exactly 0.005
    const std::vector<std::vector<float>> discarded{std::vector<float>(3'999, 0.5F), exactlySilent};
    auto state = h.makeReady();
    const OutputShape email = *h.services().shapeStore->shape("email");
    for (const auto& samples : discarded) {
        h.clearStatuses();
        // Forced before each try; the snapshot shows the forced shape survives a discarded
        // recording.
        state->forceNextShape(email);
        h.dictate(*state, samples);
        EXPECT_THAT(h.statuses(), ElementsAre("Recording", "Idle"));
        const AppStateValues v = state->snapshot();
        EXPECT_EQ(v.level, 0.0F);
        EXPECT_EQ(v.oneShotShape, email);
        EXPECT_THAT(v.history, IsEmpty());
    }
    EXPECT_EQ(h.systemEngine->transcriptions(), 0);
    EXPECT_EQ(dictationsCounted(), 0);

    // Only the last sample changes, enough for this recording to be accepted. It is transcribed
    // and consumes the forced shape.
    std::vector<float> justAbove = exactlySilent;
    justAbove.back() = 0x1.6133d8p-8F;
    h.dictate(*state, justAbove);
    EXPECT_EQ(h.systemEngine->transcriptions(), 1);
    EXPECT_EQ(state->snapshot().oneShotShape, std::nullopt);  // consumed by the transcription
    EXPECT_EQ(state->snapshot().lastShape, email);
}

TEST_F(DictationLoopTest, TheApplicationsShapeIsUsedUnlessOneIsForced) {
    h.appContext->set("Slack");
    // The editor echoes the shape id, revealing which shape each dictation used: first the one the
    // application context selects, then the forced list shape.
    h.editor->onEdit = [](const Transcript&, const OutputShape& shape, const Personalization&) {
        return "as " + shape.id;
    };
    auto state = h.makeReady();
    h.dictate(*state, AppStateHarness::speech());
    state->forceNextShape(*h.services().shapeStore->shape("list"));
    h.dictate(*state, AppStateHarness::speech());
    EXPECT_THAT(h.spyInjector->calls(), ElementsAre("as message", "as list"));
}

TEST_F(DictationLoopTest, PolishIsOnUnlessAFalseIsStored) {
    struct Case {
        std::optional<SettingsValue> stored;
        const char* inserted;
    };
    // Only a stored boolean false turns polish off; no value, true or a non-boolean string all
    // leave it on.
    const std::vector<Case> cases{{std::nullopt, "Polished: hello world"},
                                  {SettingsValue(true), "Polished: hello world"},
                                  {SettingsValue("no"), "Polished: hello world"},
                                  {SettingsValue(false), "hello world"}};
    auto state = h.makeReady();
    for (const Case& c : cases) {
        if (c.stored) {
            // Settings persist across cases, so the false case comes last to keep earlier cases
            // unaffected.
            h.settings->set("aiPolishEnabled", *c.stored);
        }
        h.clearStatuses();
        h.dictate(*state, AppStateHarness::speech());
        EXPECT_EQ(h.spyInjector->calls().back(), c.inserted);
        const bool polished = std::string(c.inserted) != "hello world";
        // Index 2 follows Recording and Transcribing: Editing when polishing, otherwise straight
        // to Injecting.
        EXPECT_EQ(h.statuses().at(2), polished ? "Editing" : "Injecting");
    }
}

TEST_F(DictationLoopTest, WithoutALanguageModelTheDeterministicEditorTakesOver) {
    // Every edit then reports the model unavailable, so the deterministic editor drops the filler
    // and the doubled word, capitalises and adds a full stop.
    h.editor->onEdit = nullptr;  // every edit: unavailable
    h.systemEngine = std::make_shared<test::ScriptedSTTEngine>("um so the the plan works");
    auto state = h.makeReady();
    for (int i = 0; i < 2; ++i) {
        h.dictate(*state, AppStateHarness::speech());
    }
    EXPECT_THAT(h.spyInjector->calls(), ElementsAre("So the plan works.", "So the plan works."));
    // Never warmed up, so each polished dictation warns that the model is warming up.
    EXPECT_THAT(h.indicator->notices(),
                ElementsAre("Polishing — warming up the AI…", "Polishing — warming up the AI…"));
    EXPECT_FALSE(state->snapshot().aiWarmedUp);
    EXPECT_TRUE(
        h.logger->contains("Local model unavailable, falling back to deterministic editor"));
}

TEST_F(DictationLoopTest, AnUnusableModelAnswerIsReplacedButCountsAsWarmUp) {
    const std::string instruction = *ShapeStore::builtInDefaultInstruction("generic");
    std::string runaway;
    // 70 repetitions make the answer that the log line below calls runaway.
    for (int i = 0; i < 70; ++i) {
        runaway += "and more ";
    }
    // The second answer echoes the shape's default instruction, which is also rejected.
    const std::vector<std::string> answers{runaway, "Sure. " + instruction};
    for (const std::string& answer : answers) {
        // A fresh harness per answer, so the warm-up flag starts false each time.
        AppStateHarness fresh;
        fresh.editor->onEdit = [&](const Transcript&, const OutputShape&, const Personalization&) {
            return answer;
        };
        auto state = fresh.makeReady();
        fresh.dictate(*state, AppStateHarness::speech());
        // The rejected answer is replaced by the deterministic clean of the transcript, yet the
        // model did answer, so warm-up is recorded.
        EXPECT_THAT(fresh.spyInjector->calls(), ElementsAre("Hello world.")) << answer;
        EXPECT_TRUE(state->snapshot().aiWarmedUp);
        EXPECT_TRUE(fresh.logger->contains(
            "AI output unusable (runaway or instruction echo) — using deterministic clean"));
    }
}

TEST_F(DictationLoopTest, FailuresEndTheDictationWithTheirStatus) {
    struct Case {
        const char* name;
        std::function<void(AppStateHarness&)> arrange;
        const char* status;
        const char* logLine;
        bool delivered;
    };
    // Each case gives the status left behind, a log line to look for (nullptr skips that check)
    // and whether the text was delivered before the failure.
    const std::vector<Case> cases{
        {"model failed",
         [](AppStateHarness& h) {
             h.editor->onEdit = [](const Transcript&, const OutputShape&,
                                   const Personalization&) -> std::string {
                 throw AIEditorError::modelFailed("HTTP 500");
             };
         },
         "Editor failed", "Editor error: modelFailed(reason: \"HTTP 500\")", false},
        {"no speech model",
         [](AppStateHarness& h) {
             h.systemEngine->onTranscribe(
                 [](std::span<const float>) -> Transcript { throw STTError::modelNotInstalled(); });
         },
         "Speech model needed", nullptr, false},
        {"engine failed",
         [](AppStateHarness& h) {
             h.systemEngine->onTranscribe([](std::span<const float>) -> Transcript {
                 throw STTError::engineFailed("decoder");
             });
         },
         "Idle", "Pipeline error: engineFailed(reason: \"decoder\")", false},
        {"injection failed after delivery",
         [](AppStateHarness& h) {
             // Injection fails after the text exists, so history, last output and usage still
             // record it while the status reports the failure.
             h.injector =
                 std::make_shared<test::ThrowingTextInjector>(InjectionError::keystrokeFailed());
         },
         "Inject failed", "Inject error: keystrokeFailed", true},
    };
    for (const Case& c : cases) {
        AppStateHarness fresh;
        // Rewrite offers are switched on, so the empty offers check below shows that no failure
        // makes one.
        fresh.settings->set("offerRewritesAfterDictation", true);
        c.arrange(fresh);
        auto state = fresh.makeReady();
        state->forceNextShape(*fresh.services().shapeStore->shape("email"));
        fresh.dictate(*state, AppStateHarness::speech());

        const AppStateValues v = state->snapshot();
        EXPECT_EQ(v.status, c.status) << c.name;
        if (c.logLine != nullptr) {
            EXPECT_TRUE(fresh.logger->contains(c.logLine)) << c.name;
        }
        EXPECT_EQ(v.oneShotShape, std::nullopt) << c.name;  // consumed once transcription began
        EXPECT_EQ(v.lastShape.id, "email") << c.name;
        EXPECT_EQ(v.history.size(), c.delivered ? 1U : 0U) << c.name;
        EXPECT_EQ(v.lastOutput.has_value(), c.delivered) << c.name;
        EXPECT_EQ(UsageStatsStore(*fresh.settings).summary(fresh.clock->now()).allTime.dictations,
                  c.delivered ? 1 : 0)
            << c.name;
        EXPECT_TRUE(v.accessibilityTrusted) << c.name;
        EXPECT_THAT(fresh.rewritePanel->offers(), IsEmpty()) << c.name;
    }
}

TEST_F(DictationLoopTest, WithoutAccessibilityTheTextGoesToTheClipboard) {
    // Without accessibility the injector is never called; the text goes to the clipboard, and the
    // rewrite offer is still made.
    h.accessibility = false;
    h.settings->set("offerRewritesAfterDictation", true);
    auto state = h.makeReady();
    h.dictate(*state, AppStateHarness::speech());

    EXPECT_THAT(h.spyInjector->calls(), IsEmpty());
    EXPECT_EQ(h.pasteboard->text(), "Polished: hello world");
    EXPECT_EQ(h.indicator->notices().back(),
              "Couldn't paste — copied to clipboard. Fix Accessibility in the menu.");
    EXPECT_EQ(state->snapshot().status, "Couldn't paste — see menu");
    EXPECT_FALSE(state->snapshot().accessibilityTrusted);
    EXPECT_EQ(h.rewritePanel->offers().size(), 1U);
}

TEST_F(DictationLoopTest, AClipboardThatRefusesTheTextIsNotReportedAsCopied) {
    h.accessibility = false;
    // If the clipboard refuses too, the notice points to the menu, whose recent list still holds
    // the text.
    h.pasteboard->refuseText(true);
    auto state = h.makeReady();
    h.dictate(*state, AppStateHarness::speech());
    EXPECT_EQ(h.indicator->notices().back(), "Couldn't paste or copy — the text is in the menu.");
    EXPECT_THAT(state->snapshot().history, ElementsAre("Polished: hello world"));
}

TEST_F(DictationLoopTest, TheEditWindowReceivesTheTextInsteadOfTheCursor) {
    h.settings->set("dictationEditWindow", true);
    h.settings->set("offerRewritesAfterDictation", true);
    // Rewrites prefix the action title, so rewrite results can be recognised below.
    h.editor->onRewrite = [](std::string_view text, RewriteAction action) {
        return std::string(title(action)) + ": " + std::string(text);
    };
    auto state = h.makeReady();
    h.dictate(*state, AppStateHarness::speech());

    EXPECT_EQ(h.statuses().back(), "Idle");
    EXPECT_THAT(h.spyInjector->calls(), IsEmpty());
    EXPECT_THAT(h.rewritePanel->offers(), IsEmpty());
    const auto shown = h.editWindow->presentations();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].text, "Polished: hello world");
    EXPECT_TRUE(shown[0].aiAvailable);
    // The window is handed five shapes to reshape into.
    EXPECT_EQ(shown[0].shapes.size(), 5U);
    EXPECT_EQ(shown[0].rewrite("draft", RewriteAction::shorter), "Shorter: draft");
    EXPECT_EQ(shown[0].reshape("draft", shown[0].shapes[0]), std::nullopt);  // the model throws
    // The window's callbacks do not keep the state alive: once the state is destroyed, rewrite
    // yields nullopt instead of reaching it.
    state.reset();
    EXPECT_EQ(shown[0].rewrite("draft", RewriteAction::shorter), std::nullopt);  // state gone
}

TEST_F(DictationLoopTest, TheRecentListKeepsTheFiveNewestOutputs) {
    auto state = h.makeReady();
    // Six outputs stored newest first; the first falls off the list of five.
    for (int i = 1; i <= 6; ++i) {
        h.editor->onEdit = [i](const Transcript&, const OutputShape&, const Personalization&) {
            return "output " + std::to_string(i);
        };
        h.dictate(*state, AppStateHarness::speech());
    }
    EXPECT_THAT(state->snapshot().history,
                ElementsAre("output 6", "output 5", "output 4", "output 3", "output 2"));
    // Clearing the recent list leaves lastOutput untouched.
    state->clearHistory();
    EXPECT_THAT(state->snapshot().history, IsEmpty());
    EXPECT_EQ(state->snapshot().lastOutput, "output 6");
}

TEST_F(DictationLoopTest, AMicrophoneThatCannotRecordIsReportedUntilTheNextPress) {
    struct Case {
        const char* name;
        bool authorized;
        const char* notice;
        bool micDenied;
    };
    const Case cases[] = {
        {"refused", false, "Microphone unavailable — enable Parlo in Sound settings", true},
        {"fails to start", true, "Microphone unavailable — could not start audio", false},
    };
    for (const Case& c : cases) {
        AppStateHarness fresh;
        fresh.microphone = c.authorized;
        // Starts fail only in the authorized case, so the cases cover a refused permission and a
        // capture that cannot start.
        fresh.capture->failStarts(c.authorized);
        auto state = fresh.makeReady();
        state->handle(HotkeyEvent::pressed);
        EXPECT_EQ(state->snapshot().status, "Microphone unavailable") << c.name;
        EXPECT_EQ(state->snapshot().micDenied, c.micDenied) << c.name;
        EXPECT_THAT(fresh.indicator->notices(), ElementsAre(c.notice)) << c.name;

        // The next press arrives as a cancel and changes nothing; Esc likewise.
        state->handle(HotkeyEvent::cancelled);
        // No capture was started, so neither event stops one.
        state->handle(HotkeyEvent::released);
        EXPECT_EQ(state->snapshot().status, "Microphone unavailable") << c.name;
        EXPECT_EQ(fresh.capture->stops(), 0) << c.name;

        fresh.microphone = true;
        fresh.capture->failStarts(false);
        // Once the microphone works, the next press starts a recording as usual.
        state->handle(HotkeyEvent::pressed);
        EXPECT_EQ(state->snapshot().status, "Recording") << c.name;
    }
}

TEST_F(DictationLoopTest, CancellingARecordingDiscardsIt) {
    auto state = h.makeReady();
    // The scripted speech would be transcribable, so the zero count below shows that cancelling
    // discards it.
    h.capture->script(AppStateHarness::speech());
    state->handle(HotkeyEvent::pressed);
    state->handle(HotkeyEvent::cancelled);
    EXPECT_THAT(h.statuses(), ElementsAre("Recording", "Idle"));
    EXPECT_EQ(h.capture->stops(), 1);
    EXPECT_EQ(h.indicator->last(), "hide");
    EXPECT_EQ(h.systemEngine->transcriptions(), 0);
}

TEST_F(DictationLoopTest, TheSelectedEngineIsMadeOnceAndWhisperAgainForANewModel) {
    auto state = h.makeReady();
    // Trace: system makes the system engine once. The first whisper makes the default model, and
    // the repeat reuses it. Empty selects the system engine again. Tiny is made once for two
    // dictations. The capitalised Whisper falls back to the system engine. Base makes a new model.
    const std::vector<std::pair<const char*, const char*>> selections{
        {"system", nullptr}, {"whisper", nullptr}, {"whisper", nullptr}, {"", nullptr},
        {"whisper", "tiny"}, {"whisper", "tiny"},  {"Whisper", nullptr}, {"whisper", "base"},
    };
    for (const auto& [engine, model] : selections) {
        h.settings->set("sttEngine", engine);
        if (model != nullptr) {
            h.settings->set("whisperModel", model);
        }
        h.dictate(*state, AppStateHarness::speech());
    }
    // Three selections use the system engine, yet it is made only once.
    EXPECT_EQ(h.systemEnginesMade, 1);
    EXPECT_THAT(h.whisperModelsMade(),
                ElementsAre("openai_whisper-large-v3-turbo", "tiny", "base"));
    EXPECT_THAT(
        h.spyInjector->calls(),
        ElementsAre("Polished: hello world", "Polished: whisper openai_whisper-large-v3-turbo",
                    "Polished: whisper openai_whisper-large-v3-turbo", "Polished: hello world",
                    "Polished: whisper tiny", "Polished: whisper tiny", "Polished: hello world",
                    "Polished: whisper base"));
}

}  // namespace
}  // namespace parlo
