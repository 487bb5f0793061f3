/*
 * Attention for one head with keys and values held as q8_0 blocks. setKeysAndValues has to run
 * before attend: it quantises keys row by row and values transposed, one row per head dimension
 * over key positions padded to whole blocks. That way both products in attend are row-by-row q8_0
 * dot products. attend quantises the scaled queries, takes their products with the keys as scores,
 * turns the scores into weights, quantises those and multiplies them with the values into out.
 */
#include "core/whisper/IntegerAttention.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/whisper/Float16.hpp"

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
            // The scale is rounded to half first and the inverse taken from that stored value, so
            // the bytes match the scale a reader decodes. Because rounding can lower the scale
            // below largest/127, the clamp keeps bytes within ±127. A block too small for any
            // nonzero half gets inverse 0 and all bytes 0.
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

void IntegerAttention::setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                                        std::size_t headSize, std::size_t ld) {
    rows_ = rows;
    headSize_ = headSize;
    // Key positions are rounded up to whole blocks, so 1500 keys give 1504 padded rows.
    paddedRows_ = (rows + kQuantBlockValues - 1) / kQuantBlockValues * kQuantBlockValues;
    toQ8_0(keys, rows, headSize, ld, keys_);
    // The zero fill leaves padded positions as zero value bytes, so whatever weights land in those
    // columns add nothing to out.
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
    queries_.assign(steps_.scaledQueries(queries, count, ld, headSize_, scale), count, headSize_,
                    math_.kernels(), math_.pool());
    float* scores = steps_.scores(count, paddedRows_);
    const auto keyCount = static_cast<std::int64_t>(rows_);
    const auto columns = static_cast<std::int64_t>(headSize_);
    // The scores come out count by keyCount, paddedRows_ apart, which matches the row width the
    // weights are quantised with below.
    math_.product(queries_, {GgmlType::q8_0, keyCount, columns, keys_}, scores, paddedRows_);
    steps_.toWeights(count, rows_, paddedRows_, math_.pool());
    weights_.assign(scores, count, paddedRows_, math_.kernels(), math_.pool());
    // The values matrix is headSize rows of paddedRows_ columns, so each output element is a
    // weight row dotted with one head dimension's values.
    math_.product(weights_,
                  {GgmlType::q8_0, columns, static_cast<std::int64_t>(paddedRows_), values_}, out,
                  ldOut);
}

}  // namespace parlo
