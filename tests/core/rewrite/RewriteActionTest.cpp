/*
 * Pins down the seven rewrite actions. It checks their order in allRewriteActions and the exact
 * raw value, title and instruction text of each. Each raw value must parse back to its action, and
 * nothing but the exact raw values may parse.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/rewrite/RewriteAction.hpp"

namespace parlo {
namespace {

TEST(RewriteAction, TheSevenActionsInOrderWithExactTexts) {
    struct Case {
        RewriteAction action;
        std::string rawValue;
        std::string title;
        std::string instruction;
    };
    // Texts are compared character for character, so any change to a title or instruction wording
    // fails here.
    const std::vector<Case> cases{
        {RewriteAction::shorter, "shorter", "Shorter",
         "Rewrite the text to be clearly shorter and more concise while keeping all essential "
         "meaning. Remove redundancy and filler."},
        {RewriteAction::longer, "longer", "Longer",
         "Expand the text with more detail, explanation, and supporting points, keeping the "
         "original intent and tone."},
        {RewriteAction::bulleted, "bulleted", "Bulleted list",
         "Reformat the text as a clear bulleted list. Start each point with \"- \". Group related "
         "ideas and keep each point tight."},
        {RewriteAction::summarize, "summarize", "Summarize",
         "Summarize the text into its key points as a short bulleted list of the most important "
         "takeaways."},
        {RewriteAction::formal, "formal", "More formal",
         "Rewrite the text in a more formal, professional tone. Remove slang and contractions "
         "while keeping the meaning."},
        {RewriteAction::casual, "casual", "More casual",
         "Rewrite the text in a more casual, friendly, conversational tone while keeping the "
         "meaning."},
        {RewriteAction::fixGrammar, "fixGrammar", "Fix grammar",
         "Correct only grammar, spelling, and punctuation. Do not change the wording, tone, or "
         "meaning beyond what those corrections require."},
    };
    // Checked first and fatally, so indexing `allRewriteActions[i]` below stays in range.
    ASSERT_EQ(allRewriteActions.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allRewriteActions[i], c.action);
        EXPECT_EQ(rawValue(c.action), c.rawValue);
        EXPECT_EQ(title(c.action), c.title);
        EXPECT_EQ(instruction(c.action), c.instruction);
        // Round trip: each raw value parses back to the action it came from.
        EXPECT_EQ(rewriteActionFromRawValue(c.rawValue), c.action);
    }
}

TEST(RewriteAction, OnlyTheExactRawValuesParse) {
    // Parsing does no case folding and no trimming. It accepts no title such as "Fix grammar" and
    // no prefix such as "bullet" for "bulleted", and an empty text parses to nothing.
    for (const char* text : {"Shorter", "SHORTER", "fixgrammar", " shorter", "shorter ", "",
                             "Fix grammar", "bullet"}) {
        EXPECT_EQ(rewriteActionFromRawValue(text), std::nullopt) << text;
    }
    EXPECT_EQ(rewriteActionFromRawValue("shorter"), RewriteAction::shorter);
}

}  // namespace
}  // namespace parlo
