#ifndef PARLO_CORE_WHISPER_TILEATTENTION_HPP
#define PARLO_CORE_WHISPER_TILEATTENTION_HPP

#include <cstddef>
#include <vector>

#include "core/whisper/BFloat16Rows.hpp"
#include "core/whisper/HeadAttention.hpp"
#include "core/whisper/LinearAlgebra.hpp"
#include "core/whisper/PageBuffer.hpp"

namespace parlo {

// The encoder's self-attention of one head in bfloat16 on the tile unit: the keys and the
// transposed values are the weight matrices of two tile products, the scaled queries and the
// attention weights their activations. Every query of the window goes in one call, so each
// head's keys and values are laid out for the tiles once. The key dimension is padded with zeros
// to whole blocks.
class TileAttention : public HeadAttention {
  public:
    explicit TileAttention(LinearAlgebra& math) : math_(math) {}

    void setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                          std::size_t headSize, std::size_t ld) override;
    void attend(const float* queries, std::size_t count, std::size_t ld, float scale, float* out,
                std::size_t ldOut) override;
    std::size_t queryBlock() const override { return rows_; }

  private:
    LinearAlgebra& math_;
    std::size_t rows_ = 0;
    std::size_t paddedRows_ = 0;
    std::size_t headSize_ = 0;
    std::vector<float> keys_;    // rows_ × headSize_
    std::vector<float> values_;  // headSize_ × paddedRows_
    std::vector<float> staging_;
    PageBuffer<float> scores_;
    BFloat16Rows queries_;
    BFloat16Rows weights_;
};

}  // namespace parlo

#endif
