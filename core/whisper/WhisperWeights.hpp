#ifndef PARLO_CORE_WHISPER_WHISPERWEIGHTS_HPP
#define PARLO_CORE_WHISPER_WHISPERWEIGHTS_HPP

#include <vector>

#include "core/whisper/WeightMatrix.hpp"

namespace parlo {

// The weights of a Whisper model, bound by name and checked for shape. Matrices and position
// tables stay in the mapped file (read a row at a time where they are used); the small vectors
// (biases, norms) are expanded to floats.

struct LinearWeights {
    WeightMatrix weight;
    std::vector<float> bias;  // empty: no bias (the attention keys)
};

struct LayerNormWeights {
    std::vector<float> gain;
    std::vector<float> bias;
};

struct AttentionWeights {
    LinearWeights query;
    LinearWeights key;
    LinearWeights value;
    LinearWeights out;
};

struct EncoderLayerWeights {
    LayerNormWeights attentionNorm;
    AttentionWeights attention;
    LayerNormWeights mlpNorm;
    LinearWeights mlpUp;
    LinearWeights mlpDown;
};

struct DecoderLayerWeights {
    LayerNormWeights selfAttentionNorm;
    AttentionWeights selfAttention;
    LayerNormWeights crossAttentionNorm;
    AttentionWeights crossAttention;
    LayerNormWeights mlpNorm;
    LinearWeights mlpUp;
    LinearWeights mlpDown;
};

struct WhisperWeights {
    // Convolutions as matrices: one row per output channel, columns ordered (input channel, tap).
    LinearWeights conv1;
    LinearWeights conv2;
    WeightMatrix encoderPositions;  // audioContext rows of audioState
    std::vector<EncoderLayerWeights> encoderLayers;
    LayerNormWeights encoderNorm;

    WeightMatrix tokenEmbedding;    // vocabularySize rows of textState
    WeightMatrix decoderPositions;  // textContext rows of textState
    std::vector<DecoderLayerWeights> decoderLayers;
    LayerNormWeights decoderNorm;
};

}  // namespace parlo

#endif
