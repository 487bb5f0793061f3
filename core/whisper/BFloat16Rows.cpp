/*
 * Fills the tile layout from float rows, which are either passed in whole or produced one row at a
 * time. All rows of every stripe, padding included, are split among the pool's threads. resize
 * fixes the shape, and store places each row's blocks.
 */
#include "core/whisper/BFloat16Rows.hpp"

#include <algorithm>

#include "core/whisper/DotKernels.hpp"

namespace parlo {

void BFloat16Rows::resize(std::size_t rows, std::size_t columns) {
    rows_ = rows;
    blocks_ = columns / kBlockValues;
    // The buffer is sized for whole stripes, so 1500 rows give 47 stripes of 1504 rows. resize
    // keeps old contents, which is why store writes the padding rows as zeros.
    values_.resize(stripes() * kStripeRows * columns);
}

void BFloat16Rows::store(std::size_t r, const float* values, const DotKernels& kernels) {
    // For example, r = 50 is in stripe 1 and half 1 (because 50 % 32 = 18), and is row 2 of its
    // tile, so it starts 64 values into that tile.
    const std::size_t stripe = r / kStripeRows, half = r % kStripeRows / kTileRows;
    std::uint16_t* first = values_.data() + offset(stripe, 0, half) + r % kTileRows * kBlockValues;
    // Two tiles, 1024 values, separate consecutive blocks of one row.
    const std::size_t stride = offset(0, 1, 0);  // from one block of a row to the next
    if (values != nullptr) {
        kernels.toBFloat16(values, blocks_, first, stride);
        return;
    }
    for (std::size_t b = 0; b < blocks_; ++b) {
        std::fill_n(first + b * stride, kBlockValues, std::uint16_t{0});
    }
}

void BFloat16Rows::assign(const float* x, std::size_t rows, std::size_t columns,
                          const DotKernels& kernels, ThreadPool& pool) {
    resize(rows, columns);
    pool.parallelFor(
        stripes() * kStripeRows,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                store(r, r < rows ? x + r * columns : nullptr, kernels);
            }
        },
        8);
}

void BFloat16Rows::assignRows(std::size_t rows, std::size_t columns, const DotKernels& kernels,
                              ThreadPool& pool,
                              const std::function<void(std::size_t, float*)>& produce) {
    resize(rows, columns);
    pool.parallelFor(
        stripes() * kStripeRows,
        [&](std::size_t begin, std::size_t end) {
            std::vector<float> row(columns);
            for (std::size_t r = begin; r < end; ++r) {
                if (r < rows) {
                    produce(r, row.data());
                }
                store(r, r < rows ? row.data() : nullptr, kernels);
            }
        },
        8);
}

}  // namespace parlo
