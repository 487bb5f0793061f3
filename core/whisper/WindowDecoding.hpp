#ifndef PARLO_CORE_WHISPER_WINDOWDECODING_HPP
#define PARLO_CORE_WHISPER_WINDOWDECODING_HPP

#include <string>
#include <vector>

#include "core/whisper/WhisperVocabulary.hpp"

namespace parlo {

// What decoding one window gave at one temperature.
struct WindowDecoding {
    std::vector<WhisperToken> tokens;  // the sampled text tokens, without end-of-text
    std::string text;                  // their bytes, as decoded
    double averageLogProbability = 0.0;
    double noSpeechProbability = 0.0;
    double compressionRatio = 0.0;
    double temperature = 0.0;
};

}  // namespace parlo

#endif
