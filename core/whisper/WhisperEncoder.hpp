#ifndef PARLO_CORE_WHISPER_WHISPERENCODER_HPP
#define PARLO_CORE_WHISPER_WHISPERENCODER_HPP

#include <cstddef>
#include <vector>

#include "core/whisper/LinearAlgebra.hpp"
#include "core/whisper/MelSpectrogram.hpp"
#include "core/whisper/PageBuffer.hpp"
#include "core/whisper/WhisperModel.hpp"

namespace parlo {

// The audio encoder: two convolutions with GELU (the second halves the frame rate), the encoder
// positions, the attention blocks and a final norm. One window is 2 × audioContext mel frames
// (30 s for the published models).
//
// Working memory through the layers is three window-sized arrays (the residual stream, its
// normalised copy and the attention or feed-forward output) and a few slices, since attention
// computes queries, keys and values for a group of heads at a time. It is reused from layer to
// layer and released when encode returns.
class WhisperEncoder {
  public:
    WhisperEncoder(const WhisperModel& model, LinearAlgebra& math);

    std::size_t windowFrames() const;
    // The encoded window starting at `firstFrame` of `mel`: audioContext rows of audioState.
    // Frames beyond the end of `mel` count as zeros.
    std::vector<float> encode(const MelSpectrogram& mel, std::size_t firstFrame);

  private:
    struct Workspace {
        PageBuffer<float> normed;   // audioContext × audioState
        PageBuffer<float> mixed;    // audioContext × audioState
        PageBuffer<float> q, k, v;  // audioContext × one group of heads
        PageBuffer<float> scores;   // one block of queries × audioContext
    };

    // The two convolutions with GELU, plus the positions: audioContext × audioState.
    PageBuffer<float> convolutions(const MelSpectrogram& mel, std::size_t firstFrame);
    void attentionBlock(const EncoderLayerWeights& layer, float* x, Workspace& work);
    void mlpBlock(const EncoderLayerWeights& layer, float* x, Workspace& work);
    std::size_t headsPerGroup() const;

    const WhisperModel& model_;
    LinearAlgebra& math_;
};

}  // namespace parlo

#endif
