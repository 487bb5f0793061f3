#ifndef PARLO_CORE_REWRITE_REWRITEACTION_HPP
#define PARLO_CORE_REWRITE_REWRITEACTION_HPP

#include <array>
#include <optional>
#include <string_view>

namespace parlo {

// The one-tap rewrites offered for finished text.
enum class RewriteAction { shorter, longer, bulleted, summarize, formal, casual, fixGrammar };

inline constexpr std::array<RewriteAction, 7> allRewriteActions{
    RewriteAction::shorter,   RewriteAction::longer, RewriteAction::bulleted,
    RewriteAction::summarize, RewriteAction::formal, RewriteAction::casual,
    RewriteAction::fixGrammar};

std::string_view rawValue(RewriteAction action);
std::string_view title(RewriteAction action);        // the button label
std::string_view instruction(RewriteAction action);  // the text placed in the rewrite prompt
// Exactly the raw values, case-sensitive; nullopt for anything else.
std::optional<RewriteAction> rewriteActionFromRawValue(std::string_view raw);

}  // namespace parlo

#endif
