#ifndef PARLO_CORE_WHISPER_WHISPERHYPERPARAMETERS_HPP
#define PARLO_CORE_WHISPER_WHISPERHYPERPARAMETERS_HPP

#include <cstdint>

namespace parlo {

// The sizes of a Whisper model, in the order the file header stores them.
struct WhisperHyperParameters {
    std::int32_t vocabularySize = 0;
    std::int32_t audioContext = 0;  // encoder positions: half the mel frames of one window
    std::int32_t audioState = 0;
    std::int32_t audioHeads = 0;
    std::int32_t audioLayers = 0;
    std::int32_t textContext = 0;
    std::int32_t textState = 0;
    std::int32_t textHeads = 0;
    std::int32_t textLayers = 0;
    std::int32_t melBins = 0;
    std::int32_t fileType = 0;  // the writer's overall type; each tensor carries its own

    friend bool operator==(const WhisperHyperParameters&, const WhisperHyperParameters&) = default;
};

}  // namespace parlo

#endif
