#include "core/whisper/BFloat16Rows.hpp"

#include <algorithm>

#include "core/whisper/DotKernels.hpp"

namespace parlo {

void BFloat16Rows::assign(const float* x, std::size_t rows, std::size_t columns,
                          const DotKernels& kernels, ThreadPool& pool) {
    rows_ = rows;
    blocks_ = columns / kBlockValues;
    values_.resize(stripes() * kStripeRows * columns);
    pool.parallelFor(
        stripes() * kStripeRows,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                const std::size_t stripe = r / kStripeRows, half = r % kStripeRows / kTileRows;
                for (std::size_t b = 0; b < blocks_; ++b) {
                    std::uint16_t* out =
                        values_.data() + offset(stripe, b, half) + r % kTileRows * kBlockValues;
                    if (r < rows) {
                        kernels.toBFloat16(x + r * columns + b * kBlockValues, out, kBlockValues);
                    } else {
                        std::fill_n(out, kBlockValues, std::uint16_t{0});
                    }
                }
            }
        },
        8);
}

}  // namespace parlo
