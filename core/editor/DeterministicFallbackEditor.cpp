/*
 * Runs four word-level passes in a fixed order: filler words are dropped, adjacent repeats are
 * collapsed, the first grapheme is uppercased, and a period is added when needed. Splitting and
 * rejoining with single spaces also normalises the whitespace between words.
 */
#include "core/editor/DeterministicFallbackEditor.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

// Lower-case; a word with punctuation attached ("Um,") is not a filler.
constexpr std::array<std::string_view, 5> fillers{"um", "uh", "uhh", "umm", "like"};

constexpr std::string_view terminalPunctuation = ".!?,;:";

std::string joinWithSpaces(const std::vector<std::string_view>& words) {
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty()) {
            text += ' ';
        }
        text += word;
    }
    return text;
}

}  // namespace

std::string DeterministicFallbackEditor::edit(const Transcript& transcript, const OutputShape&,
                                              const Personalization&) {
    return ensureTerminalPunctuation(
        capitalizeStart(collapseDuplicates(stripFillers(transcript.text))));
}

std::string DeterministicFallbackEditor::stripFillers(std::string_view text) {
    std::vector<std::string_view> kept;
    for (const std::string_view word : UnicodeText::splitWords(text)) {
        // Whole words are compared after lowercasing, so "Like" and "UM" are dropped too.
        if (std::find(fillers.begin(), fillers.end(), UnicodeText::lowercased(word)) ==
            fillers.end()) {
            kept.push_back(word);
        }
    }
    return joinWithSpaces(kept);
}

std::string DeterministicFallbackEditor::collapseDuplicates(std::string_view text) {
    std::vector<std::string_view> kept;
    std::string lastKept;
    for (const std::string_view word : UnicodeText::splitWords(text)) {
        std::string folded = UnicodeText::lowercased(word);
        // Only adjacent repeats collapse, compared case-insensitively, and the first spelling is
        // kept: "the The cat the" becomes "the cat the".
        if (kept.empty() || folded != lastKept) {
            kept.push_back(word);
            lastKept = std::move(folded);
        }
    }
    return joinWithSpaces(kept);
}

std::string DeterministicFallbackEditor::capitalizeStart(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    // The whole first grapheme is uppercased rather than its first byte, so a multi-byte first
    // letter such as é stays intact.
    const std::size_t firstEnd = UnicodeText::graphemeBoundaries(text)[1];
    return UnicodeText::uppercased(text.substr(0, firstEnd)) + std::string(text.substr(firstEnd));
}

std::string DeterministicFallbackEditor::ensureTerminalPunctuation(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const std::vector<std::size_t> boundaries = UnicodeText::graphemeBoundaries(text);
    // The second-to-last boundary starts the last grapheme. Only a one-byte grapheme from the set
    // counts as an ending, so "Hello" becomes "Hello." while "Hello!" is kept as it is.
    const std::string_view last = text.substr(boundaries[boundaries.size() - 2]);
    const bool terminated =
        last.size() == 1 && terminalPunctuation.find(last.front()) != std::string_view::npos;
    return terminated ? std::string(text) : std::string(text) + ".";
}

}  // namespace parlo
