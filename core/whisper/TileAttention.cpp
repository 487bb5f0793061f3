#include "core/whisper/TileAttention.hpp"

#include <algorithm>
#include <span>

#include "core/whisper/VectorMath.hpp"

namespace parlo {
namespace {

WeightMatrix floatMatrix(const std::vector<float>& values, std::size_t rows, std::size_t columns) {
    return {GgmlType::f32, static_cast<std::int64_t>(rows), static_cast<std::int64_t>(columns),
            std::as_bytes(std::span(values))};
}

}  // namespace

void TileAttention::setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                                     std::size_t headSize, std::size_t ld) {
    rows_ = rows;
    headSize_ = headSize;
    paddedRows_ = (rows + kQuantBlockValues - 1) / kQuantBlockValues * kQuantBlockValues;
    keys_.resize(rows * headSize);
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
    math_.product(queries_, floatMatrix(keys_, rows_, headSize_), scores_.data(), paddedRows_);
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
    math_.product(weights_, floatMatrix(values_, headSize_, paddedRows_), out, ldOut);
}

}  // namespace parlo
