#include "core/whisper/IntegerAttention.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/whisper/Float16.hpp"
#include "core/whisper/VectorMath.hpp"

namespace parlo {
namespace {

// `rows` rows of `columns` values (whole blocks), `ld` apart, as q8_0 blocks.
void toQ8_0(const float* x, std::size_t rows, std::size_t columns, std::size_t ld,
            std::vector<std::byte>& out) {
    const std::size_t blocks = columns / kQuantBlockValues;
    out.resize(rows * blocks * kQ8_0BlockBytes);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t b = 0; b < blocks; ++b) {
            const float* in = x + r * ld + b * kQuantBlockValues;
            std::byte* at = out.data() + (r * blocks + b) * kQ8_0BlockBytes;
            float largest = 0.0f;
            for (std::size_t j = 0; j < kQuantBlockValues; ++j) {
                largest = std::max(largest, std::fabs(in[j]));
            }
            const std::uint16_t half = Float16::fromFloat(largest / 127.0f);
            const float scale = Float16::toFloat(half);
            const float inverse = scale > 0.0f ? 1.0f / scale : 0.0f;
            std::memcpy(at, &half, sizeof half);
            for (std::size_t j = 0; j < kQuantBlockValues; ++j) {
                const float q = std::clamp(std::nearbyint(in[j] * inverse), -127.0f, 127.0f);
                at[2 + j] = static_cast<std::byte>(static_cast<std::int8_t>(q));
            }
        }
    }
}

}  // namespace

bool IntegerAttention::available(const LinearAlgebra& math) {
    return math.kernels().panelProduct != nullptr;
}

void IntegerAttention::setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                                        std::size_t headSize, std::size_t ld) {
    rows_ = rows;
    headSize_ = headSize;
    paddedRows_ = (rows + kQuantBlockValues - 1) / kQuantBlockValues * kQuantBlockValues;
    toQ8_0(keys, rows, headSize, ld, keys_);
    staging_.assign(headSize * paddedRows_, 0.0f);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t d = 0; d < headSize; ++d) {
            staging_[d * paddedRows_ + r] = values[r * ld + d];
        }
    }
    toQ8_0(staging_.data(), headSize, paddedRows_, paddedRows_, values_);
}

void IntegerAttention::attend(const float* queries, std::size_t count, std::size_t ld, float scale,
                              float* out, std::size_t ldOut) {
    staging_.resize(count * headSize_);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t d = 0; d < headSize_; ++d) {
            staging_[i * headSize_ + d] = scale * queries[i * ld + d];
        }
    }
    queries_.assign(staging_.data(), count, headSize_, math_.kernels(), math_.pool());
    if (scores_.size() < count * paddedRows_) {
        scores_ = {};
        scores_ = PageBuffer<float>(count * paddedRows_);
    }
    const auto keyCount = static_cast<std::int64_t>(rows_);
    const auto columns = static_cast<std::int64_t>(headSize_);
    math_.product(queries_, {GgmlType::q8_0, keyCount, columns, keys_}, scores_.data(),
                  paddedRows_);
    math_.pool().parallelFor(
        count,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                float* row = scores_.data() + i * paddedRows_;
                VectorMath::softmax(row, rows_);
                std::fill(row + rows_, row + paddedRows_, 0.0f);
            }
        },
        8);
    weights_.assign(scores_.data(), count, paddedRows_, math_.kernels(), math_.pool());
    math_.product(weights_,
                  {GgmlType::q8_0, columns, static_cast<std::int64_t>(paddedRows_), values_}, out,
                  ldOut);
}

}  // namespace parlo
