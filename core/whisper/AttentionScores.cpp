/*
 * Holds a head's scratch buffers for attention. scaledQueries copies scaled query rows into
 * queries_, and scores hands out the scores_ buffer for the caller to fill. toWeights or
 * weightsBeforeSum then turn those rows into weights, so the scores must be written between the
 * two steps. Each score row is `columns` wide, and only its first `keys` entries are real.
 */
#include "core/whisper/AttentionScores.hpp"

#include <algorithm>

#include "core/whisper/VectorMath.hpp"

namespace parlo {

const float* AttentionScores::scaledQueries(const float* queries, std::size_t count, std::size_t ld,
                                            std::size_t headSize, float scale) {
    queries_.resize(count * headSize);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t d = 0; d < headSize; ++d) {
            // Reading `ld` apart lets the queries come from a wider matrix, such as one head's
            // slice of rows that hold every head. The output rows are packed `headSize` apart.
            queries_[i * headSize + d] = scale * queries[i * ld + d];
        }
    }
    return queries_.data();
}

float* AttentionScores::scores(std::size_t count, std::size_t columns) {
    // The buffer only grows. A smaller request reuses it as it is, and its earlier contents are
    // left in place.
    if (scores_.size() < count * columns) {
        scores_ = {};
        scores_ = PageBuffer<float>(count * columns);
    }
    return scores_.data();
}

void AttentionScores::toWeights(std::size_t count, std::size_t keys, std::size_t columns,
                                ThreadPool& pool) {
    pool.parallelFor(
        count,
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                float* row = scores_.data() + i * columns;
                VectorMath::softmax(row, keys);
                // Zeroing the padding keeps products taken over whole blocks of columns from
                // picking up anything from it.
                std::fill(row + keys, row + columns, 0.0f);
            }
        },
        8);
}

float AttentionScores::weightsBeforeSum(std::size_t i, std::size_t keys, std::size_t columns,
                                        float* out) const {
    // Only `out` is written; the score row itself is unchanged. The caller divides by the returned
    // sum.
    const float sum = VectorMath::expWeights(scores_.data() + i * columns, keys, out);
    std::fill(out + keys, out + columns, 0.0f);
    return sum;
}

}  // namespace parlo
