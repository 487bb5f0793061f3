/*
 * Checks the shared contracts the pipeline stages agree on: Transcript equality and the stage
 * error types' equality, kind and what() text. It also covers the scripted STT engine, the
 * handler-driven editor stub, the thread-safe recording text injector, RewriteAction raw-value
 * parsing and titles, and the core version string.
 */
#include <thread>

#include <gtest/gtest.h>

#include "core/ParloCore.hpp"
#include "core/audio/AudioCaptureError.hpp"
#include "core/editor/StubAIEditor.hpp"
#include "core/inject/InjectionError.hpp"
#include "core/inject/SpyTextInjector.hpp"
#include "core/stt/STTError.hpp"
#include "core/stt/StubSTTEngine.hpp"

namespace parlo {
namespace {

// Shape whose id "generic" the editor handler below writes into its result.
const OutputShape generic{"generic", "Generic", "Shape: generic prose.", true};

TEST(Transcript, EqualOnlyWhenTextAndEveryWordAreEqual) {
    const Transcript a{"hi there", {{"hi", 0.0, 0.4}, {"there", 0.4, 0.9}}};
    Transcript retimed = a;
    // Only one word's end time changes, so inequality shows that word timings take part in
    // equality.
    retimed.words[1].end = 1.0;
    EXPECT_EQ(a, (Transcript{"hi there", {{"hi", 0.0, 0.4}, {"there", 0.4, 0.9}}}));
    EXPECT_NE(a, retimed);
    EXPECT_NE(a, (Transcript{"hi there", {}}));
    // A doubled space alone makes the text differ.
    EXPECT_NE(a, (Transcript{"hi  there", a.words}));
}

TEST(StageErrors, EqualByCaseAndReasonAndDescribedLikeTheirCase) {
    EXPECT_EQ(STTError::engineFailed("x"), STTError::engineFailed("x"));
    EXPECT_NE(STTError::engineFailed("x"), STTError::engineFailed("y"));
    EXPECT_NE(STTError::noAudio(), STTError::unavailable());
    EXPECT_EQ(AIEditorError::unavailable(), AIEditorError::unavailable());
    EXPECT_NE(AIEditorError::modelFailed("a"), AIEditorError::modelFailed("b"));
    // An empty reason still differs from unavailable, so the error's case is compared, not just
    // its reason.
    EXPECT_NE(AIEditorError::modelFailed(""), AIEditorError::unavailable());
    EXPECT_EQ(InjectionError::keystrokeFailed(), InjectionError::keystrokeFailed());
    EXPECT_NE(AudioCaptureError::startTimedOut(), AudioCaptureError::converterUnavailable());

    // what() renders the case name, followed by the reason in quotes when the case has one.
    EXPECT_STREQ(STTError::engineFailed("no input").what(), "engineFailed(reason: \"no input\")");
    EXPECT_STREQ(STTError::modelNotInstalled().what(), "modelNotInstalled");
    EXPECT_STREQ(InjectionError::allStrategiesFailed().what(), "allStrategiesFailed");
    EXPECT_EQ(STTError::notAuthorized().kind(), STTError::Kind::notAuthorized);
}

TEST(StubSTTEngine, ReturnsItsScriptForAnySamplesAndPreparesAtOnce) {
    const Transcript script{"hello", {}};
    StubSTTEngine engine(script);
    int progressCalls = 0;
    engine.prepare([&](double) { ++progressCalls; });
    // An empty progress callback is accepted, and neither call reports any progress.
    engine.prepare({});
    EXPECT_EQ(progressCalls, 0);
    // The stub returns its script whatever it is given, including no samples at all.
    EXPECT_EQ(engine.transcribe({}), script);
    const std::vector<float> samples(16000, 0.5f);
    EXPECT_EQ(engine.transcribe(samples), script);
}

TEST(StubAIEditor, EditsThroughItsHandlerAndHasNoRewriteOrReshape) {
    StubAIEditor editor([](const Transcript& t, const OutputShape& s, const Personalization& p) {
        // The handler folds all three inputs into its result, so "hi|generic|1" proves the text,
        // shape id and one-entry dictionary reached it.
        return t.text + "|" + s.id + "|" + std::to_string(p.dictionary.size());
    });
    const Personalization personalization{{"Parlo"}, {{"sig", "Best, Ada"}}};
    EXPECT_EQ(editor.edit({"hi", {}}, generic, personalization), "hi|generic|1");
    editor.prewarm();
    EXPECT_THROW(
        {
            try {
                editor.rewrite("text", RewriteAction::shorter);
            } catch (const AIEditorError& error) {
                EXPECT_EQ(error, AIEditorError::unavailable());
                throw;
            }
        },
        AIEditorError);
    EXPECT_THROW(editor.reshape("text", generic), AIEditorError);
    EXPECT_EQ(Personalization::empty(), Personalization{});
}

TEST(SpyTextInjector, RecordsEveryTextFromEveryThreadOldestFirst) {
    SpyTextInjector spy;
    spy.insert("first");
    {
        // jthreads join when this scope ends, so all 200 inserts finish before calls() is read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&spy] {
                for (int i = 0; i < 50; ++i) {
                    spy.insert("x");
                }
            });
        }
    }
    const auto calls = spy.calls();
    // 1 + 4 threads × 50 inserts = 201; "first" stays at the front because it was inserted before
    // any thread started.
    ASSERT_EQ(calls.size(), 201u);
    EXPECT_EQ(calls.front(), "first");
}

TEST(RewriteActionContract, RawValuesAreExactAndCaseSensitive) {
    ASSERT_EQ(allRewriteActions.size(), 7u);
    for (const auto action : allRewriteActions) {
        EXPECT_EQ(rewriteActionFromRawValue(rawValue(action)), action);
    }
    EXPECT_EQ(rewriteActionFromRawValue("shorter"), RewriteAction::shorter);
    // Parsing is exact: a wrong case or a missing capital gives nullopt.
    EXPECT_EQ(rewriteActionFromRawValue("Shorter"), std::nullopt);
    EXPECT_EQ(rewriteActionFromRawValue("fixgrammar"), std::nullopt);
    EXPECT_EQ(title(RewriteAction::bulleted), "Bulleted list");
    EXPECT_EQ(title(RewriteAction::fixGrammar), "Fix grammar");
}

TEST(ParloCore, HasTheDevelopmentVersion) {
    EXPECT_EQ(ParloCore::version, "0.0.1-dev");
}

}  // namespace
}  // namespace parlo
