#ifndef PARLO_CORE_WHISPER_TOKENSUPPRESSION_HPP
#define PARLO_CORE_WHISPER_TOKENSUPPRESSION_HPP

#include <optional>
#include <span>
#include <vector>

#include "core/whisper/WhisperVocabulary.hpp"

namespace parlo {

// Which tokens decoding without timestamps may never produce: every special token except
// end-of-text (start tokens, languages, task tokens, no-speech, timestamps), and the symbols
// that only ever stand for non-speech sounds (brackets, music notes, speaker dashes). At the
// first step also the blank token and end-of-text, so a window never starts empty.
class TokenSuppression {
  public:
    explicit TokenSuppression(const WhisperVocabulary& vocabulary);

    // Sets the suppressed entries of `logits` to minus infinity.
    void apply(std::span<float> logits, bool firstStep) const;
    const std::vector<WhisperToken>& always() const { return always_; }

  private:
    std::vector<WhisperToken> always_;
    std::vector<WhisperToken> atStart_;
};

}  // namespace parlo

#endif
