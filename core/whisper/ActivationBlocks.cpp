/*
 * Quantises rows of float activations into the block layout that the integer dot kernels read.
 * resize sizes the four arrays for the row count. quantizeRows then has the kernels' quantize fill
 * each block's 32 bytes, its scale, its eight offsets and its sum. The pool overload splits the
 * same work by ranges of rows.
 */
#include "core/whisper/ActivationBlocks.hpp"

#include "core/whisper/DotKernels.hpp"

namespace parlo {

void ActivationBlocks::assign(const float* x, std::size_t rows, std::size_t columns,
                              const DotKernels& kernels) {
    resize(rows, columns);
    quantizeRows(x, 0, rows, kernels);
}

void ActivationBlocks::assign(const float* x, std::size_t rows, std::size_t columns,
                              const DotKernels& kernels, ThreadPool& pool) {
    resize(rows, columns);
    pool.parallelFor(
        rows, [&](std::size_t begin, std::size_t end) { quantizeRows(x, begin, end, kernels); }, 8);
}

void ActivationBlocks::resize(std::size_t rows, std::size_t columns) {
    rows_ = rows;
    // columns must be a multiple of 32: 384 columns give 12 blocks per row. Resizing reuses the
    // vectors' capacity across calls.
    blocks_ = columns / 32;
    const std::size_t blocks = rows * blocks_;
    values_.resize(blocks * 32);
    scales_.resize(blocks);
    // Eight offsets per block, one for each group of four of its 32 values.
    offsets_.resize(blocks * 8);
    sums_.resize(blocks);
}

void ActivationBlocks::quantizeRows(const float* x, std::size_t begin, std::size_t end,
                                    const DotKernels& kernels) {
    // Rows lie back to back, so rows begin..end are blocks begin·blocks_..end·blocks_. With 12
    // blocks per row, rows 2 to 3 are blocks 24 to 47.
    for (std::size_t block = begin * blocks_; block < end * blocks_; ++block) {
        kernels.quantize(x + block * 32, values_.data() + block * 32, scales_[block],
                         offsets_.data() + block * 8, sums_[block]);
    }
}

}  // namespace parlo
