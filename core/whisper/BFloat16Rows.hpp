#ifndef PARLO_CORE_WHISPER_BFLOAT16ROWS_HPP
#define PARLO_CORE_WHISPER_BFLOAT16ROWS_HPP

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/whisper/ThreadPool.hpp"

namespace parlo {

struct DotKernels;

// Rows of activations in bfloat16 (the top half of a float, rounded to nearest even), laid out as
// the tile unit reads them: stripes of 32 rows, each block of 32 columns of a stripe as two tiles
// of 16 rows × 32 values, one after the other, so every tile is one contiguous kilobyte. Rows past
// the last are zeros up to the end of its stripe.
class BFloat16Rows {
  public:
    static constexpr std::size_t kStripeRows = 32;
    static constexpr std::size_t kTileRows = 16;
    static constexpr std::size_t kBlockValues = 32;
    static constexpr std::size_t kTileValues = kTileRows * kBlockValues;

    // Converts `rows` rows of `columns` values (a multiple of 32) with the kernels' conversion,
    // the rows shared among the pool's threads.
    void assign(const float* x, std::size_t rows, std::size_t columns, const DotKernels& kernels,
                ThreadPool& pool);
    // The same for rows made on the way: produce(r, values) writes row r's `columns` floats into
    // `values`, which stay in the level-1 cache until they are converted.
    void assignRows(std::size_t rows, std::size_t columns, const DotKernels& kernels,
                    ThreadPool& pool, const std::function<void(std::size_t, float*)>& produce);

    std::size_t rows() const { return rows_; }
    std::size_t stripes() const { return (rows_ + kStripeRows - 1) / kStripeRows; }
    std::size_t blocksPerRow() const { return blocks_; }
    // The tile of rows [32 · stripe + 16 · half, + 16) and columns [32 · block, + 32).
    const std::uint16_t* tile(std::size_t stripe, std::size_t block, std::size_t half) const {
        return values_.data() + offset(stripe, block, half);
    }

  private:
    void resize(std::size_t rows, std::size_t columns);
    // Row r from its floats (zeros for the padding rows, `values` null).
    void store(std::size_t r, const float* values, const DotKernels& kernels);
    std::size_t offset(std::size_t stripe, std::size_t block, std::size_t half) const {
        return ((stripe * blocks_ + block) * 2 + half) * kTileValues;
    }

    std::size_t rows_ = 0;
    std::size_t blocks_ = 0;
    std::vector<std::uint16_t> values_;
};

}  // namespace parlo

#endif
