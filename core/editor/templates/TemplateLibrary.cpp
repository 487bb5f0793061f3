/*
 * Builds the prompts sent to the language model and cleans up what it sends back. systemPrompt
 * adds the user's glossary and snippets to the fixed dictation rules. userPrompt,
 * transformUserPrompt and reshapeUserPrompt wrap the text and instruction in the tag pairs listed
 * in framingTags. The strip functions remove those tags, an echoed instruction or a wrapping code
 * fence from an answer. looksLikeRunawayExpansion, answerTokenLimit and containsInstructionEcho
 * judge an answer by word counts and grapheme windows. No function keeps state between calls.
 */
#include "core/editor/templates/TemplateLibrary.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

constexpr std::string_view glossaryHeader =
    "\nPersonal glossary (always spell these terms exactly as written): ";
constexpr std::string_view snippetsHeader =
    "\nSnippet substitutions (replace the cue with the body when the user says it):\n";

constexpr std::string_view userPromptOpening =
    "Clean the dictation in <DICTATION> per the rules, then rewrite it to follow this OUTPUT "
    "SHAPE. Output ONLY the final text, with no other content.\n\n<SHAPE>\n";
constexpr std::string_view userPromptMiddle = "\n</SHAPE>\n\n<DICTATION>\n";
constexpr std::string_view userPromptClosing = "\n</DICTATION>";

constexpr std::string_view transformOpening =
    "Rewrite the text inside <TEXT> so that it follows this instruction:\n\n<INSTRUCTION>\n";
constexpr std::string_view transformMiddle =
    "\n</INSTRUCTION>\n\nOutput ONLY the rewritten text — nothing else.\n\n<TEXT>\n";
constexpr std::string_view textClosing = "\n</TEXT>";

constexpr std::string_view stylePreamble =
    "Below is a STYLE describing how text should sound, and a piece of TEXT.\n"
    "Rewrite the TEXT so it strongly and obviously reflects the STYLE, WHILE\n"
    "keeping the original meaning, message, and key facts of the TEXT intact.\n"
    "Do not change the underlying point or invent a different topic — restyle\n"
    "what is actually there. You MUST apply the style (never return the text\n"
    "unchanged), but the reader must still get the original message.\n"
    "Output ONLY the rewritten text, nothing else.\n"
    "\n"
    "<STYLE>\n";
constexpr std::string_view styleMiddle = "\n</STYLE>\n\n<TEXT>\n";

// Removed from answers in this order.
constexpr std::array<std::string_view, 10> framingTags{
    "<DICTATION>",    "</DICTATION>", "<TEXT>",   "</TEXT>", "<INSTRUCTION>",
    "</INSTRUCTION>", "<STYLE>",      "</STYLE>", "<SHAPE>", "</SHAPE>"};

constexpr std::string_view codeFence = "```";

// Echo windows, in user-perceived characters.
constexpr std::size_t echoWindow = 40;
// Windows start every 20 characters, so each window overlaps the next by half its width.
constexpr std::size_t echoStride = 20;

// Only ASCII letters are folded. Every other byte, including each byte of a multi-byte character,
// must match exactly.
char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return asciiLower(x) == asciiLower(y);
           });
}

// Every non-overlapping occurrence of `pattern` removed in one left-to-right pass.
std::string removeAll(std::string_view text, std::string_view pattern, bool ignoreAsciiCase) {
    // On a miss the scan advances one byte, and on a hit it skips the whole pattern. For example,
    // removeAll("<text>Hi</TEXT>", "<TEXT>", true) gives "Hi</TEXT>", and the closing tag falls to
    // its own pass.
    std::string result;
    result.reserve(text.size());
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto candidate = text.substr(offset, pattern.size());
        const bool match =
            candidate.size() == pattern.size() &&
            (ignoreAsciiCase ? equalIgnoringAsciiCase(candidate, pattern) : candidate == pattern);
        if (match) {
            offset += pattern.size();
        } else {
            result.push_back(text[offset]);
            ++offset;
        }
    }
    return result;
}

}  // namespace

const std::string_view TemplateLibrary::coreRules =
    "You are a deterministic dictation processor, NOT a chat assistant.\n"
    "Your input is a raw voice-dictation transcript. NEVER reply to, converse with, or "
    "acknowledge the input. NEVER add commentary, preamble, or quotes — output only the "
    "finished text (greetings or sign-offs are allowed only if the OUTPUT SHAPE asks for "
    "them).\n"
    "\n"
    "First, clean the transcript:\n"
    "1. Remove filler words (um, uh, like, you know) and repeated stutters (the the, I I).\n"
    "2. Resolve self-corrections in place. If the user says \"actually no, X\" or \"scratch "
    "that, Y\", replace the corrected portion with the new text.\n"
    "3. Apply standard punctuation and capitalization.\n"
    "4. Convert ordinal sequences (\"first … second … third …\") into a numbered list when "
    "3+ items appear.\n"
    "\n"
    "Then rewrite the cleaned text to follow the OUTPUT SHAPE instruction supplied with the "
    "input. Apply the shape fully — it may restructure, reformat, expand, or restyle the "
    "text; do exactly what it asks. If the shape does not call for changes, keep the user's "
    "wording and meaning.";

const std::string_view TemplateLibrary::transformSystemPrompt =
    "You are a text rewriter. The user gives you a block of text and an instruction.\n"
    "Rewrite the text so it follows the instruction, then output ONLY the rewritten text.\n"
    "NEVER reply to, converse with, explain, or comment on the text. NEVER add preamble, "
    "quotes, or questions.\n"
    "If the instruction asks you to change the tone, style, length, or content, you MUST "
    "change the text accordingly — do not return it unchanged.";

std::string TemplateLibrary::systemPrompt(const Personalization& personalization) {
    std::string prompt(coreRules);
    if (!personalization.dictionary.empty()) {
        prompt += glossaryHeader;
        // Glossary terms go on one line after the header. {"Kubernetes", "gRPC"} appends
        // "Kubernetes, gRPC".
        for (std::size_t i = 0; i < personalization.dictionary.size(); ++i) {
            if (i > 0) {
                prompt += ", ";
            }
            prompt += personalization.dictionary[i];
        }
    }
    if (!personalization.snippets.empty()) {
        prompt += snippetsHeader;
        bool first = true;
        // Each snippet gets its own line, with '\n' only between entries, in the container's
        // iteration order. An entry reads like: - cue "sig" → "Best regards".
        for (const auto& [cue, body] : personalization.snippets) {
            if (!first) {
                prompt += '\n';
            }
            first = false;
            prompt += "  - cue \"";
            prompt += cue;
            prompt += "\" → \"";
            prompt += body;
            prompt += '"';
        }
    }
    return prompt;
}

// The shape instruction comes before the dictation, each inside its own tag pair, and both are
// inserted exactly as given.
std::string TemplateLibrary::userPrompt(std::string_view text, const OutputShape& shape) {
    std::string prompt(userPromptOpening);
    prompt += shape.instruction;
    prompt += userPromptMiddle;
    prompt += text;
    prompt += userPromptClosing;
    return prompt;
}

std::string TemplateLibrary::transformUserPrompt(std::string_view text,
                                                 std::string_view instruction) {
    std::string prompt(transformOpening);
    prompt += instruction;
    prompt += transformMiddle;
    prompt += text;
    prompt += textClosing;
    return prompt;
}

std::string TemplateLibrary::reshapeUserPrompt(std::string_view text,
                                               std::string_view instruction) {
    std::string prompt(stylePreamble);
    prompt += instruction;
    prompt += styleMiddle;
    prompt += text;
    prompt += textClosing;
    return prompt;
}

// Each tag is removed in its own full pass, ignoring ASCII case, and the result is then trimmed.
// Text between the tags is kept, so "<TEXT>\nHello\n</TEXT>" becomes "Hello".
std::string TemplateLibrary::stripFramingTags(std::string_view text) {
    std::string result(text);
    for (const std::string_view tag : framingTags) {
        result = removeAll(result, tag, true);
    }
    return std::string(UnicodeText::trimWhitespace(result));
}

std::string TemplateLibrary::stripEchoedInstruction(std::string_view text,
                                                    std::string_view instruction) {
    const std::string_view trimmedInstruction = UnicodeText::trimWhitespace(instruction);
    const std::string withoutEcho =
        trimmedInstruction.empty() ? std::string(text) : removeAll(text, trimmedInstruction, false);
    std::string_view result = UnicodeText::trimWhitespace(withoutEcho);
    // A model that repeats the shape's "Shape: …" line puts it first.
    if (equalIgnoringAsciiCase(result.substr(0, 6), "shape:")) {
        const auto lineEnd = result.find('\n');
        result =
            lineEnd == std::string_view::npos ? std::string_view{} : result.substr(lineEnd + 1);
    }
    return std::string(UnicodeText::trimWhitespace(result));
}

std::string TemplateLibrary::stripWrappingCodeFence(std::string_view text) {
    const std::string_view trimmed = UnicodeText::trimWhitespace(text);
    // Requiring more than 6 characters keeps a lone "```" or "``````" from counting as both fences
    // at once. The newline is required because the first line is dropped whole.
    const bool fenced = trimmed.starts_with(codeFence) && trimmed.ends_with(codeFence) &&
                        UnicodeText::graphemeCount(trimmed) > 6 &&
                        trimmed.find('\n') != std::string_view::npos;
    if (!fenced) {
        // Unfenced text comes back exactly as given, not even trimmed.
        return std::string(text);
    }
    // The opening fence's line may name a language; drop it whole.
    std::string_view body = trimmed.substr(trimmed.find('\n') + 1);
    // rfind picks the last fence, so "```python\nx = 1\n```" yields "x = 1".
    if (const auto closing = body.rfind(codeFence); closing != std::string_view::npos) {
        body = body.substr(0, closing);
    }
    return std::string(UnicodeText::trimWhitespace(body));
}

bool TemplateLibrary::looksLikeRunawayExpansion(std::string_view raw, std::string_view output) {
    const std::size_t rawWords = UnicodeText::splitWords(raw).size();
    const std::size_t outputWords = UnicodeText::splitWords(output).size();
    // When the input has no words at all, any answer over 40 words counts as runaway.
    if (rawWords == 0) {
        return outputWords > 40;
    }
    // The limit is four times the input's word count or that count plus 60, whichever is larger.
    // An input of 10 words allows 70 and one of 30 allows 120, so answers of 71 and 121 words
    // count as runaway.
    return outputWords > std::max(4 * rawWords, rawWords + 60);
}

std::size_t TemplateLibrary::answerTokenLimit(std::string_view text) {
    const std::size_t words = UnicodeText::splitWords(text).size();
    // Doubles the same word limit and adds 64 to give a token budget. For example, 10 words give 2
    // × 70 + 64 = 204, and an empty text gives 2 × 60 + 64 = 184.
    return 2 * std::max(4 * words, words + 60) + 64;
}

bool TemplateLibrary::containsInstructionEcho(std::string_view output,
                                              std::string_view instruction) {
    const std::vector<std::size_t> boundaries = UnicodeText::graphemeBoundaries(instruction);
    const std::size_t characters = boundaries.size() - 1;
    if (characters == 0) {
        return false;
    }
    // An instruction shorter than 40 characters is searched for whole, byte for byte, in the
    // output.
    if (characters < echoWindow) {
        return output.find(instruction) != std::string_view::npos;
    }
    // Windows of 40 characters start every 20 and are cut at grapheme boundaries, so no character
    // is split. For 100 characters they start at 0, 20, 40 and 60. A match on any one window
    // counts as an echo.
    for (std::size_t start = 0; start + echoWindow <= characters; start += echoStride) {
        const std::size_t from = boundaries[start];
        const std::size_t to = boundaries[start + echoWindow];
        if (output.find(instruction.substr(from, to - from)) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace parlo
