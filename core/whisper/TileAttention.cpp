/*
 * Stores one head's keys as an f32 matrix and its values transposed and zero-padded. attend then
 * computes attention in two tile products: scaled queries times keys give scores, and weights
 * times values give outputs. Each output row is divided by its weights' sum afterwards.
 * setKeysAndValues must run before attend.
 */
#include "core/whisper/TileAttention.hpp"

#include <algorithm>
#include <span>

namespace parlo {
namespace {

// This is a view over the vector's bytes, not a copy, so the vector must stay unchanged during the
// product.
WeightMatrix floatMatrix(const std::vector<float>& values, std::size_t rows, std::size_t columns) {
    return {GgmlType::f32, static_cast<std::int64_t>(rows), static_cast<std::int64_t>(columns),
            std::as_bytes(std::span(values))};
}

}  // namespace

void TileAttention::setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                                     std::size_t headSize, std::size_t ld) {
    rows_ = rows;
    headSize_ = headSize;
    // Rounds up to a whole number of blocks: with 32-value blocks, 1500 rows become 1504.
    paddedRows_ = (rows + kQuantBlockValues - 1) / kQuantBlockValues * kQuantBlockValues;
    keys_.resize(rows * headSize);
    // assign zeroes the padding columns on every call, because the loop below fills only the first
    // rows entries of each row.
    values_.assign(headSize * paddedRows_, 0.0f);
    for (std::size_t r = 0; r < rows; ++r) {
        std::copy_n(keys + r * ld, headSize, keys_.data() + r * headSize);
        for (std::size_t d = 0; d < headSize; ++d) {
            values_[d * paddedRows_ + r] = values[r * ld + d];
        }
    }
}

void TileAttention::attend(const float* queries, std::size_t count, std::size_t ld, float scale,
                           float* out, std::size_t ldOut) {
    queries_.assign(steps_.scaledQueries(queries, count, ld, headSize_, scale), count, headSize_,
                    math_.kernels(), math_.pool());
    float* scores = steps_.scores(count, paddedRows_);
    math_.product(queries_, floatMatrix(keys_, rows_, headSize_), scores, paddedRows_);
    // Each row of weights goes to bfloat16 as it is made, before its division by the row's sum,
    // which the far shorter output row takes instead: one pass over the scores.
    inverseSums_.resize(count);
    weights_.assignRows(
        count, paddedRows_, math_.kernels(), math_.pool(), [&](std::size_t i, float* row) {
            inverseSums_[i] = 1.0f / steps_.weightsBeforeSum(i, rows_, paddedRows_, row);
        });
    math_.product(weights_, floatMatrix(values_, headSize_, paddedRows_), out, ldOut);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t d = 0; d < headSize_; ++d) {
            out[i * ldOut + d] *= inverseSums_[i];
        }
    }
}

}  // namespace parlo
