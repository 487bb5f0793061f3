/*
 * Keeps, for each RewriteAction, its stored raw value, its button title and the instruction placed
 * in the prompt. All three live in one table indexed by the enumerator's numeric value. The three
 * lookups read a row of that table, and the reverse lookup scans every action for a matching raw
 * value.
 */
#include "core/rewrite/RewriteAction.hpp"

namespace parlo {
namespace {

// The members view string literals, so the views returned by the lookups stay valid for the whole
// program.
struct ActionTexts {
    std::string_view rawValue;
    std::string_view title;
    std::string_view instruction;
};

// Indexed by the enumeration's order.
constexpr std::array<ActionTexts, allRewriteActions.size()> texts{{
    {"shorter", "Shorter",
     "Rewrite the text to be clearly shorter and more concise while keeping all essential "
     "meaning. Remove redundancy and filler."},
    {"longer", "Longer",
     "Expand the text with more detail, explanation, and supporting points, keeping the original "
     "intent and tone."},
    {"bulleted", "Bulleted list",
     "Reformat the text as a clear bulleted list. Start each point with \"- \". Group related "
     "ideas and keep each point tight."},
    {"summarize", "Summarize",
     "Summarize the text into its key points as a short bulleted list of the most important "
     "takeaways."},
    {"formal", "More formal",
     "Rewrite the text in a more formal, professional tone. Remove slang and contractions while "
     "keeping the meaning."},
    {"casual", "More casual",
     "Rewrite the text in a more casual, friendly, conversational tone while keeping the "
     "meaning."},
    {"fixGrammar", "Fix grammar",
     "Correct only grammar, spelling, and punctuation. Do not change the wording, tone, or "
     "meaning beyond what those corrections require."},
}};

const ActionTexts& textsOf(RewriteAction action) {
    // The row order must match the enumeration's order: shorter is 0 and owns the first row. at()
    // throws std::out_of_range for a value cast outside the seven enumerators, rather than reading
    // past the table.
    return texts.at(static_cast<std::size_t>(action));
}

}  // namespace

std::string_view rawValue(RewriteAction action) {
    return textsOf(action).rawValue;
}

std::string_view title(RewriteAction action) {
    return textsOf(action).title;
}

std::string_view instruction(RewriteAction action) {
    return textsOf(action).instruction;
}

// A linear scan over the seven actions with an exact comparison, so "Shorter" or " shorter" give
// nullopt.
std::optional<RewriteAction> rewriteActionFromRawValue(std::string_view raw) {
    for (const RewriteAction action : allRewriteActions) {
        if (rawValue(action) == raw) {
            return action;
        }
    }
    return std::nullopt;
}

}  // namespace parlo
