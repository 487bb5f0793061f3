#ifndef PARLO_CORE_WHISPER_WHISPERENCODER_HPP
#define PARLO_CORE_WHISPER_WHISPERENCODER_HPP

#include <cstddef>
#include <vector>

#include "core/whisper/LinearAlgebra.hpp"
#include "core/whisper/MelSpectrogram.hpp"
#include "core/whisper/WhisperModel.hpp"

namespace parlo {

// The audio encoder: two convolutions with GELU (the second halves the frame rate), the encoder
// positions, the attention blocks and a final norm. One window is 2 × audioContext mel frames
// (30 s for the published models).
class WhisperEncoder {
  public:
    WhisperEncoder(const WhisperModel& model, LinearAlgebra& math);

    std::size_t windowFrames() const;
    // The encoded window starting at `firstFrame` of `mel`: audioContext rows of audioState.
    // Frames beyond the end of `mel` count as zeros.
    std::vector<float> encode(const MelSpectrogram& mel, std::size_t firstFrame);

  private:
    void attentionBlock(const EncoderLayerWeights& layer, std::vector<float>& x);
    void mlpBlock(const EncoderLayerWeights& layer, std::vector<float>& x);

    const WhisperModel& model_;
    LinearAlgebra& math_;
};

}  // namespace parlo

#endif
