#ifndef PARLO_CORE_WHISPER_WHISPERDECODER_HPP
#define PARLO_CORE_WHISPER_WHISPERDECODER_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/whisper/AudioAttentionCache.hpp"
#include "core/whisper/DecoderWeights.hpp"
#include "core/whisper/LinearAlgebra.hpp"
#include "core/whisper/PageBuffer.hpp"
#include "core/whisper/WhisperModel.hpp"

namespace parlo {

// The text decoder with its caches: the keys and values of the encoded audio (computed once per
// window) and of every token decoded so far (so each new token costs one pass of one row).
class WhisperDecoder {
  public:
    // `weights` are the model's, prepared for `math` (both outlive the decoder).
    WhisperDecoder(const WhisperModel& model, LinearAlgebra& math, const DecoderWeights& weights);

    // Takes a new encoded window (audioContext rows of audioState) and forgets the tokens.
    void setAudio(std::span<const float> encoded);
    // Frees the keys and values of the encoded audio (the decoder's largest memory), so that they
    // are not kept while the next window is encoded. Decoding needs a new setAudio first.
    void releaseAudio();
    // Forgets the tokens, keeping the audio.
    void reset();
    // Forgets the tokens after the first `length` (fewer stay as they are).
    void rewind(std::size_t length) { length_ = std::min(length, length_); }
    std::size_t length() const { return length_; }

    // Appends `tokens` at the next positions and returns the logits (vocabularySize values) for
    // each of `logitRows`, indices into `tokens`. Throws std::length_error when the tokens would
    // not fit the text context.
    std::vector<std::vector<float>> decode(std::span<const WhisperToken> tokens,
                                           std::span<const std::size_t> logitRows);

  private:
    struct LayerCache {
        // Head after head, textContext rows of the head's values each, so that one head's
        // attention reads contiguous rows; memory is taken as the tokens fill the rows.
        PageBuffer<float> selfKeys, selfValues;
        // The encoded audio's keys and values, in 8 bits (half precision for the exact
        // arithmetic): for the largest models they would otherwise rival the model file in size.
        AudioAttentionCache audio;
    };

    void selfAttention(const DecoderLayerWeights& layer, LayerCache& cache, std::vector<float>& x,
                       std::size_t count);
    void crossAttention(const DecoderLayerWeights& layer, const LayerCache& cache,
                        std::vector<float>& x, std::size_t count);
    void mlp(const DecoderLayerWeights& layer, std::vector<float>& x, std::size_t count);
    // out[count × state]: per head, softmax(q·kᵀ/√d)·v over the first `visible(i)` keys of the
    // head-major caches.
    template <typename Visible>
    void attend(const float* q, const float* keys, const float* values, std::size_t count,
                Visible visible, float* out);

    const WhisperModel& model_;
    LinearAlgebra& math_;
    const DecoderWeights& weights_;
    std::vector<LayerCache> layers_;
    std::size_t audioRows_ = 0;
    std::size_t length_ = 0;
};

}  // namespace parlo

#endif
