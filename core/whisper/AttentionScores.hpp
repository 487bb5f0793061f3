#ifndef PARLO_CORE_WHISPER_ATTENTIONSCORES_HPP
#define PARLO_CORE_WHISPER_ATTENTIONSCORES_HPP

#include <cstddef>
#include <vector>

#include "core/whisper/PageBuffer.hpp"
#include "core/whisper/ThreadPool.hpp"

namespace parlo {

// The steps a head's attention takes the same way whatever its arithmetic: the queries scaled
// into rows of their own, and the scores of a block of queries turned into attention weights,
// the key dimension padded with zeros to whole blocks.
class AttentionScores {
  public:
    // scale · queries, `count` rows of `headSize` values `ld` apart, as contiguous rows.
    const float* scaledQueries(const float* queries, std::size_t count, std::size_t ld,
                               std::size_t headSize, float scale);
    // Room for the scores of `count` queries over `columns` keys (padding included).
    float* scores(std::size_t count, std::size_t columns);
    // Each of the `count` rows of scores to the softmax of its first `keys` values, the padding
    // to zeros, the rows shared among the pool's threads.
    void toWeights(std::size_t count, std::size_t keys, std::size_t columns, ThreadPool& pool);
    // Row i of the scores as attention weights before their division by the row's sum:
    // out[j] = exp(score_j − max) for the first `keys` values, zeros up to `columns`; returns the
    // sum.
    float weightsBeforeSum(std::size_t i, std::size_t keys, std::size_t columns, float* out) const;

  private:
    std::vector<float> queries_;
    PageBuffer<float> scores_;
};

}  // namespace parlo

#endif
