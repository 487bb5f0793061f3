#include "core/whisper/ActivationBlocks.hpp"

#include <algorithm>
#include <cmath>

namespace parlo {

void ActivationBlocks::assign(const float* x, std::size_t rows, std::size_t columns) {
    rows_ = rows;
    blocks_ = columns / 32;
    const std::size_t blocks = rows * blocks_;
    values_.resize(blocks * 32);
    scales_.resize(blocks);
    offsets_.resize(blocks * 8);
    for (std::size_t block = 0; block < blocks; ++block) {
        const float* in = x + block * 32;
        float largest = 0.0f;
        for (std::size_t j = 0; j < 32; ++j) {
            largest = std::max(largest, std::fabs(in[j]));
        }
        const float scale = largest / 127.0f;
        const float inverse = largest > 0.0f ? 127.0f / largest : 0.0f;
        scales_[block] = scale;
        std::int8_t* out = values_.data() + block * 32;
        for (std::size_t j = 0; j < 32; ++j) {
            out[j] = static_cast<std::int8_t>(std::nearbyint(in[j] * inverse));
        }
        for (std::size_t group = 0; group < 8; ++group) {
            const std::int8_t* g = out + 4 * group;
            offsets_[block * 8 + group] = -16 * (g[0] + g[1] + g[2] + g[3]);
        }
    }
}

}  // namespace parlo
