#ifndef PARLO_CORE_WHISPER_ACTIVATIONBLOCKS_HPP
#define PARLO_CORE_WHISPER_ACTIVATIONBLOCKS_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/whisper/ThreadPool.hpp"

namespace parlo {

struct DotKernels;

// One row of activations as the integer kernels read it (see ActivationBlocks).
struct ActivationRow {
    const std::int8_t* values;    // 32 per block, in [-127, 127]
    const float* scales;          // one per block: value ≈ scale · byte
    const std::int32_t* offsets;  // one per group of four values: -16 × their sum
    const std::int32_t* sums;     // one per block: the sum of its values
};

// Rows of activations quantised to 8 bits per block of 32, the blocks of the quantised weights:
// a product with a weight block is then one integer dot product scaled by the two blocks' scales.
// The offsets are what q5_0's bias of 16 takes from each group of four products (the lanes of the
// vector kernels), so the kernels can multiply by the unsigned 5-bit values directly.
class ActivationBlocks {
  public:
    // Quantises `rows` rows of `columns` values (a multiple of 32), rounding to nearest, with the
    // kernels' quantiser (every set gives the same bytes).
    void assign(const float* x, std::size_t rows, std::size_t columns, const DotKernels& kernels);
    // The same, the rows shared among the pool's threads.
    void assign(const float* x, std::size_t rows, std::size_t columns, const DotKernels& kernels,
                ThreadPool& pool);

    std::size_t rows() const { return rows_; }
    std::size_t blocksPerRow() const { return blocks_; }
    ActivationRow row(std::size_t index) const {
        return {values_.data() + index * blocks_ * 32, scales_.data() + index * blocks_,
                offsets_.data() + index * blocks_ * 8, sums_.data() + index * blocks_};
    }

  private:
    void resize(std::size_t rows, std::size_t columns);
    void quantizeRows(const float* x, std::size_t begin, std::size_t end,
                      const DotKernels& kernels);

    std::size_t rows_ = 0;
    std::size_t blocks_ = 0;
    std::vector<std::int8_t> values_;
    std::vector<float> scales_;
    std::vector<std::int32_t> offsets_;
    std::vector<std::int32_t> sums_;
};

}  // namespace parlo

#endif
