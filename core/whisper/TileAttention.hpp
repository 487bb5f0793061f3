#ifndef PARLO_CORE_WHISPER_TILEATTENTION_HPP
#define PARLO_CORE_WHISPER_TILEATTENTION_HPP

#include <cstddef>
#include <vector>

#include "core/whisper/AttentionScores.hpp"
#include "core/whisper/BFloat16Rows.hpp"
#include "core/whisper/HeadAttention.hpp"
#include "core/whisper/LinearAlgebra.hpp"

namespace parlo {

// The encoder's self-attention of one head in bfloat16 on the tile unit: the keys and the
// transposed values are the weight matrices of two tile products, the scaled queries and the
// attention weights their activations. The key dimension is padded with zeros to whole blocks.
class TileAttention : public HeadAttention {
  public:
    explicit TileAttention(LinearAlgebra& math) : math_(math) {}

    void setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                          std::size_t headSize, std::size_t ld) override;
    void attend(const float* queries, std::size_t count, std::size_t ld, float scale, float* out,
                std::size_t ldOut) override;
    // Each call lays the head's keys and values out for the tiles again, which costs little next
    // to the products at this many queries, while their scores stay small (3 MB for a window).
    static constexpr std::size_t kQueryBlock = 512;
    std::size_t queryBlock() const override { return kQueryBlock; }

  private:
    LinearAlgebra& math_;
    std::size_t rows_ = 0;
    std::size_t paddedRows_ = 0;
    std::size_t headSize_ = 0;
    std::vector<float> keys_;    // rows_ × headSize_
    std::vector<float> values_;  // headSize_ × paddedRows_
    AttentionScores steps_;
    BFloat16Rows queries_;
    BFloat16Rows weights_;
    std::vector<float> inverseSums_;  // of each row of weights_
};

}  // namespace parlo

#endif
