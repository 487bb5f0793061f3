#ifndef PARLO_CORE_WHISPER_INTEGERATTENTION_HPP
#define PARLO_CORE_WHISPER_INTEGERATTENTION_HPP

#include <cstddef>
#include <vector>

#include "core/whisper/ActivationBlocks.hpp"
#include "core/whisper/AttentionScores.hpp"
#include "core/whisper/HeadAttention.hpp"
#include "core/whisper/LinearAlgebra.hpp"

namespace parlo {

// The encoder's self-attention of one head in 8-bit integers, for models whose weights are
// quantised anyway: the keys and the transposed values become q8_0 matrices, the queries and the
// attention weights quantised activations, and both products run through the kernels' integer
// panel product. The key dimension is padded with zeros to whole blocks.
class IntegerAttention : public HeadAttention {
  public:
    static constexpr std::size_t kQueryBlock = 256;

    explicit IntegerAttention(LinearAlgebra& math) : math_(math) {}

    void setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                          std::size_t headSize, std::size_t ld) override;
    void attend(const float* queries, std::size_t count, std::size_t ld, float scale, float* out,
                std::size_t ldOut) override;
    std::size_t queryBlock() const override { return kQueryBlock; }

  private:
    LinearAlgebra& math_;
    std::size_t rows_ = 0;
    std::size_t paddedRows_ = 0;
    std::size_t headSize_ = 0;
    std::vector<std::byte> keys_;    // rows_ × headSize_, q8_0
    std::vector<std::byte> values_;  // headSize_ × paddedRows_, q8_0
    std::vector<float> staging_;     // the values transposed
    AttentionScores steps_;
    ActivationBlocks queries_;
    ActivationBlocks weights_;
};

}  // namespace parlo

#endif
