/*
 * Builds, once per vocabulary, a sorted list of tokens that are always banned and a short list
 * banned only at the first step. Each call to apply then sets their logits to minus infinity.
 * Tokens are found by exact text lookup. Symbols are tried with and without a leading space, and
 * only music signs fall back to a prefix.
 */
#include "core/whisper/TokenSuppression.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace parlo {
namespace {

// Symbols (and runs of them) that mark sounds, not words, in the training transcripts.
constexpr std::string_view kSymbols[] = {
    "\"",  "#",  "(",  ")",   "*",   "+",   "/",   ":",  ";",   "<",  "=",  ">",
    "@",   "[",  "\\", "]",   "^",   "_",   "`",   "{",  "|",   "}",  "~",  "「",
    "」",  "『", "』", "<<",  ">>",  "<<<", ">>>", "--", "---", "-(", "-[", "('",
    "(\"", "((", "))", "(((", ")))", "[[",  "]]",  "{{", "}}",  "♪♪", "♪♪♪"};
// Music signs are suppressed even where they take several tokens: their first token goes.
constexpr std::string_view kMusicSigns[] = {"♩", "♪", "♫", "♬", "♭", "♮", "♯"};

}  // namespace

TokenSuppression::TokenSuppression(const WhisperVocabulary& vocabulary) {
    // Every id after endOfText up to the end of the vocabulary is banned, whatever it is.
    for (WhisperToken t = vocabulary.endOfText + 1; t < vocabulary.size(); ++t) {
        always_.push_back(t);
    }
    for (const std::string_view text : {" -", " '"}) {
        if (const auto token = vocabulary.find(text)) {
            always_.push_back(*token);
        }
    }
    const auto addText = [&](const std::string& text, bool firstPieceIsEnough) {
        if (const auto token = vocabulary.find(text)) {
            always_.push_back(*token);
            return;
        }
        if (!firstPieceIsEnough) {
            return;
        }
        // The longest known prefix stands in for the first token of the text's encoding.
        for (std::size_t length = text.size() - 1; length > 0; --length) {
            if (const auto token = vocabulary.find(std::string_view(text).substr(0, length))) {
                always_.push_back(*token);
                return;
            }
        }
    };
    for (const auto symbol : kSymbols) {
        addText(std::string(symbol), false);
        addText(" " + std::string(symbol), false);
    }
    for (const auto sign : kMusicSigns) {
        addText(std::string(sign), true);
        addText(" " + std::string(sign), true);
    }
    // Duplicates are removed because a symbol with and without a space, or the prefixes of several
    // signs, can map to the same token.
    std::sort(always_.begin(), always_.end());
    always_.erase(std::unique(always_.begin(), always_.end()), always_.end());

    atStart_.push_back(vocabulary.endOfText);
    if (const auto blank = vocabulary.find(" ")) {
        atStart_.push_back(*blank);
    }
}

// logits must hold an entry for every token of the vocabulary, as the indices are not checked.
void TokenSuppression::apply(std::span<float> logits, bool firstStep) const {
    for (const WhisperToken t : always_) {
        logits[static_cast<std::size_t>(t)] = -INFINITY;
    }
    if (firstStep) {
        for (const WhisperToken t : atStart_) {
            logits[static_cast<std::size_t>(t)] = -INFINITY;
        }
    }
}

}  // namespace parlo
