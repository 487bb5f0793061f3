// Rewrites of a finished text: offered after a dictation, asked for from the menu, results on the
// clipboard.

#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/AppStateHarness.hpp"
#include "tests/support/Eventually.hpp"

namespace parlo {
namespace {

using test::AppStateHarness;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A popup is offered only when the setting is on, a model was there at launch and the polished
// output is non-empty.
TEST(RewriteFlows, ThePopupIsOfferedOnlyWhenAskedForAndAModelAnswered) {
    struct Case {
        const char* name;
        std::optional<SettingsValue> offer;
        std::optional<SettingsValue> seconds;
        bool aiAvailable;
        std::string output;
        // When offered, this is the popup's duration in seconds.
        std::optional<std::int64_t> shownFor;  // nullopt: not offered
    };
    const std::vector<Case> cases{
        {"setting absent", std::nullopt, std::nullopt, true, "text", std::nullopt},
        {"on", true, std::nullopt, true, "text", 6},
        {"on for 10 s", true, 10, true, "text", 10},
        {"seconds not an integer", true, "10", true, "text", 6},
        {"no model at launch", true, std::nullopt, false, "text", std::nullopt},
        {"empty output", true, std::nullopt, true, "", std::nullopt},
    };
    for (const Case& c : cases) {
        AppStateHarness h;
        if (c.offer) {
            h.settings->set("offerRewritesAfterDictation", *c.offer);
        }
        if (c.seconds) {
            h.settings->set("rewritePopupSeconds", *c.seconds);
        }
        h.aiAvailable = c.aiAvailable;
        // The lambda captures `c` by reference, which is safe because the state lives only within
        // this loop iteration.
        h.editor->onEdit = [&](const Transcript&, const OutputShape&, const Personalization&) {
            return c.output;
        };
        auto state = h.makeReady();
        h.dictate(*state, AppStateHarness::speech());
        const auto offers = h.rewritePanel->offers();
        ASSERT_EQ(offers.size(), c.shownFor ? 1U : 0U) << c.name;
        if (c.shownFor) {
            EXPECT_EQ(offers[0].seconds, *c.shownFor) << c.name;
            // The popup lists five shapes, the same count as the built-in `availableShapes` at
            // startup.
            EXPECT_EQ(offers[0].shapes.size(), 5U) << c.name;
        }
    }
}

TEST(RewriteFlows, ResultsGoToTheClipboardWithANotice) {
    AppStateHarness h;
    h.settings->set("offerRewritesAfterDictation", true);
    // These stubs write the action or shape name around the input, so the clipboard shows both
    // which operation ran and on what text.
    h.editor->onRewrite = [](std::string_view text, RewriteAction action) {
        return std::string(rawValue(action)) + "(" + std::string(text) + ")";
    };
    h.editor->onReshape = [](std::string_view text, const OutputShape& shape) {
        return shape.name + "(" + std::string(text) + ")";
    };
    auto state = h.makeReady();
    h.dictate(*state, AppStateHarness::speech());
    // The offer is copied now so it can be used after a later dictation.
    const auto offer = h.rewritePanel->offers().at(0);

    // The popup rewrites the text it was offered, whatever was dictated since.
    h.editor->onEdit = [](const Transcript&, const OutputShape&, const Personalization&) {
        return std::string("a later dictation");
    };
    h.dictate(*state, AppStateHarness::speech());
    offer.onAction(RewriteAction::bulleted);
    state->waitForBackgroundWork();
    // The rewrite runs on the first dictation's output, not on "a later dictation".
    EXPECT_EQ(h.pasteboard->text(), "bulleted(Polished: hello world)");
    EXPECT_EQ(h.indicator->notices().back(), "Rewritten (Bulleted list) — copied to clipboard");

    // A custom shape added through a ShapeStore over the same settings can be used right away by
    // `reshapeLast`.
    const OutputShape mine =
        ShapeStore(*h.settings).addCustom("Pirate Talk ☠", "Talk like a pirate.");
    // `reshapeLast`, unlike the popup, works on the latest dictation's output.
    state->reshapeLast(mine);
    state->waitForBackgroundWork();
    EXPECT_EQ(h.pasteboard->text(), "Pirate Talk ☠(a later dictation)");
    EXPECT_EQ(h.indicator->notices().back(), "Reshaped as Pirate Talk ☠ — copied to clipboard");

    // Neither the dictation nor the recent list changes.
    EXPECT_EQ(state->snapshot().lastOutput, "a later dictation");
    // Only the two dictations reached the injector; rewrites and reshapes go to the clipboard
    // alone.
    EXPECT_THAT(h.spyInjector->calls(), ElementsAre("Polished: hello world", "a later dictation"));
}

TEST(RewriteFlows, AFailingModelLeavesTheClipboardAlone) {
    AppStateHarness h;
    // Rewrite fails with a model error, and reshape has no stub.
    h.editor->onRewrite = [](std::string_view, RewriteAction) -> std::string {
        throw AIEditorError::modelFailed("HTTP 500");
    };  // reshape: unavailable
    auto state = h.makeReady();
    h.dictate(*state, AppStateHarness::speech());
    state->rewriteLast(RewriteAction::shorter);
    state->reshapeLast(*h.services().shapeStore->shape("email"));
    state->waitForBackgroundWork();
    EXPECT_EQ(h.pasteboard->text(), "before");
    auto notices = h.indicator->notices();
    // The rewrite and reshape run in the background and may post their notices in either order, so
    // the notices are sorted before comparing; the "warming up" notice comes from the dictation.
    std::sort(notices.begin(), notices.end());
    EXPECT_THAT(notices,
                ElementsAre("Polishing — warming up the AI…", "Reshape needs a local AI model",
                            "Rewrite needs a local AI model"));
}

// With no dictation yet, `rewriteLast` shows nothing and leaves the clipboard alone.
TEST(RewriteFlows, NothingToRewriteBeforeTheFirstDictation) {
    AppStateHarness h;
    h.editor->onRewrite = [](std::string_view, RewriteAction) { return std::string("x"); };
    auto state = h.make();
    state->rewriteLast(RewriteAction::shorter);
    state->waitForBackgroundWork();
    EXPECT_THAT(h.indicator->calls(), IsEmpty());
    EXPECT_EQ(h.pasteboard->text(), "before");
}

// Rewrites do not wait for each other: the clipboard ends with whichever one finished last, not
// whichever one was asked for last.
TEST(RewriteFlows, SeveralRunAtOnceAndTheLastToFinishWins) {
    AppStateHarness h;
    std::promise<void> slowMayFinish;
    std::shared_future<void> slowGate = slowMayFinish.get_future().share();
    // Only the "longer" rewrite waits on the gate, so "shorter" can finish first.
    h.editor->onRewrite = [slowGate](std::string_view text, RewriteAction action) {
        if (action == RewriteAction::longer) {
            slowGate.wait();
        }
        return std::string(rawValue(action)) + " " + std::string(text);
    };
    auto state = h.make();
    state->rewrite("draft", RewriteAction::longer);
    state->rewrite("draft", RewriteAction::shorter);
    // The quick one finishes while the slow one waits.
    ASSERT_TRUE(test::eventually([&] { return h.pasteboard->writes() == 1; }));
    EXPECT_EQ(h.pasteboard->text(), "shorter draft");
    slowMayFinish.set_value();
    state->waitForBackgroundWork();
    EXPECT_EQ(h.pasteboard->text(), "longer draft");
}

// The offer's callbacks must stay callable after the state is destroyed, and must then do nothing.
TEST(RewriteFlows, APopupOutlivingTheStateDoesNothing) {
    AppStateHarness h;
    h.settings->set("offerRewritesAfterDictation", true);
    h.editor->onRewrite = [](std::string_view, RewriteAction) { return std::string("x"); };
    auto state = h.makeReady();
    h.dictate(*state, AppStateHarness::speech());
    const auto offer = h.rewritePanel->offers().at(0);
    state.reset();
    offer.onAction(RewriteAction::shorter);
    // The shape path is checked too, with an inline generic shape.
    offer.onShape(OutputShape{"generic", "Generic", "", true});
    EXPECT_EQ(h.pasteboard->text(), "before");
}

}  // namespace
}  // namespace parlo
