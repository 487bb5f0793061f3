#ifndef PARLO_CORE_WHISPER_WINDOWDECODER_HPP
#define PARLO_CORE_WHISPER_WINDOWDECODER_HPP

#include <cstddef>
#include <random>
#include <span>
#include <vector>

#include "core/whisper/TokenSuppression.hpp"
#include "core/whisper/WhisperDecoder.hpp"
#include "core/whisper/WindowDecoding.hpp"

namespace parlo {

// Turns one encoded window into tokens: the prompt (previous text, then the start sequence),
// then one token at a time — the most likely at temperature 0, a sample of the tempered
// distribution above — under the suppression rules, until end-of-text or the length limit.
class WindowDecoder {
  public:
    WindowDecoder(const WhisperModel& model, WhisperDecoder& decoder);

    // The most likely language token after start-of-transcript (multilingual models).
    WhisperToken detectLanguage();

    // `previous`: text tokens of earlier windows to condition on (may be empty). `start`: the
    // start sequence, beginning with start-of-transcript. At most `maxTokens` tokens are sampled.
    WindowDecoding decode(std::span<const WhisperToken> previous,
                          std::span<const WhisperToken> start, double temperature,
                          std::size_t maxTokens, std::mt19937& random);

  private:
    const WhisperModel& model_;
    WhisperDecoder& decoder_;
    TokenSuppression suppression_;
};

}  // namespace parlo

#endif
