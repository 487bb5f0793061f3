#ifndef PARLO_CORE_EDITOR_TEMPLATES_TEMPLATELIBRARY_HPP
#define PARLO_CORE_EDITOR_TEMPLATES_TEMPLATELIBRARY_HPP

#include <string>
#include <string_view>

#include "core/pipeline/Personalization.hpp"
#include "core/shape/OutputShape.hpp"

namespace parlo {

// Every text the language model is given, the cleaners applied to its answers and the two checks
// that reject an answer. Pure functions; nothing here fails.
class TemplateLibrary {
  public:
    TemplateLibrary() = delete;

    // The instructions for polishing a dictation.
    static const std::string_view coreRules;
    // The instructions for rewriting and restyling finished text.
    static const std::string_view transformSystemPrompt;

    // coreRules plus the user's glossary and snippets, when there are any.
    static std::string systemPrompt(const Personalization& personalization);
    static std::string userPrompt(std::string_view text, const OutputShape& shape);
    static std::string transformUserPrompt(std::string_view text, std::string_view instruction);
    static std::string reshapeUserPrompt(std::string_view text, std::string_view instruction);

    // The cleaners, applied to every answer in this order.
    static std::string stripFramingTags(std::string_view text);
    static std::string stripEchoedInstruction(std::string_view text, std::string_view instruction);
    static std::string stripWrappingCodeFence(std::string_view text);

    // True when the answer has far more words than the dictation.
    static bool looksLikeRunawayExpansion(std::string_view raw, std::string_view output);
    // A bound on the tokens of an answer to a prompt holding `text`: generous for any answer the
    // runaway rule would keep (a token is rarely more than half a word), so that a model that
    // never stops costs seconds, not the request's whole timeout.
    static std::size_t answerTokenLimit(std::string_view text);
    // True when the answer repeats the instruction, or a 40-character stretch of a long one.
    static bool containsInstructionEcho(std::string_view output, std::string_view instruction);
};

}  // namespace parlo

#endif
