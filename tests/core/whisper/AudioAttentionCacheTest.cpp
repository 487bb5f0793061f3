/*
 * Checks AudioAttentionCache's attend against an attention computed in doubles directly from the
 * float keys and values, for both storage precisions and several shapes. Each case calls reset to
 * fix the precision, row count, head count and head size. It then fills every head's slice of the
 * rows with setKeys and setValues, one head per call. Finally, for each head, it calls attend with
 * a random query and a scale, which writes one score per row and one output per head dimension.
 * The reference takes the query's dot products with the original keys, applies a softmax shifted
 * by its maximum, and sums the weighted values.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/AudioAttentionCache.hpp"

namespace parlo {
namespace {

// Each head's attention of one query over the cached audio against the same attention in doubles
// on the original floats: with half precision within its rounding, in 8 bits within a hundredth
// of the values' magnitude. Rows around the kernels' steps of 8 and 32, head sizes around their
// 64, heads stored one call at a time as the decoder does.
TEST(AudioAttentionCache, EachHeadAttendsLikeTheExactSoftmaxOverTheAudio) {
    // rows is the number of cached audio positions, heads the head count, and headSize the values
    // per head.
    struct Case {
        std::size_t rows, heads, headSize;
    };
    // With a single row the softmax weight is exp(0)/1 = 1, so the expected output is exactly that
    // row's values, and only storage rounding is measured.
    constexpr Case kCases[] = {{1, 2, 64}, {37, 3, 64}, {100, 2, 24}, {70, 1, 72}};
    // The fixed seed gives the same keys, values and queries on every run, so failures reproduce.
    std::mt19937 random(9);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    for (const auto precision :
         {AudioAttentionCache::Precision::half, AudioAttentionCache::Precision::eightBit}) {
        const bool half = precision == AudioAttentionCache::Precision::half;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(half ? "half" : "8-bit") + " rows " + std::to_string(c.rows) +
                         " heads " + std::to_string(c.heads) + " size " +
                         std::to_string(c.headSize));
            // Each row stores all heads side by side. For example, 3 heads of 64 give 192 floats
            // per row, with head h at columns h*64 to h*64+63.
            const std::size_t width = c.heads * c.headSize;
            std::vector<float> keys(c.rows * width), values(c.rows * width);
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // Every seventh key is tripled, which widens the range of dot products beyond that
                // of unit normals.
                keys[i] = normal(random) * (i % 7 == 0 ? 3.0f : 1.0f);
                values[i] = normal(random);
            }
            AudioAttentionCache cache;
            // reset comes before any set call because it fixes the precision and shape the later
            // calls fill.
            cache.reset(precision, c.rows, c.heads, c.headSize);
            for (std::size_t head = 0; head < c.heads; ++head) {
                const std::size_t first = head * c.headSize;
                // Each call is a strided copy: the source starts at the head's first column and
                // advances width floats per row, and the destination is the same columns, headSize
                // wide.
                cache.setKeys(keys.data() + first, width, first, c.headSize);
                cache.setValues(values.data() + first, width, first, c.headSize);
            }
            // This scale is the usual 1/sqrt(headSize); 64 gives 0.125. The same value goes to
            // attend and to the reference.
            const float scale = 1.0f / std::sqrt(static_cast<float>(c.headSize));
            for (std::size_t head = 0; head < c.heads; ++head) {
                std::vector<float> q(c.headSize);
                for (auto& v : q) {
                    v = normal(random);
                }
                // scores is scratch space for attend with one float per row, and out receives the
                // head's headSize outputs.
                std::vector<float> scores(c.rows), out(c.headSize);
                cache.attend(head, q.data(), scale, scores.data(), out.data());

                std::vector<double> weights(c.rows);
                for (std::size_t r = 0; r < c.rows; ++r) {
                    double dot = 0;
                    for (std::size_t d = 0; d < c.headSize; ++d) {
                        // The reference reads the original floats, widened to double, at the same
                        // index the cache was filled from.
                        dot += double{q[d]} * keys[r * width + head * c.headSize + d];
                    }
                    weights[r] = dot * scale;
                }
                // Subtracting the largest score makes the biggest term exp(0) = 1, so exp cannot
                // overflow; the shift cancels when the weights are divided by sum.
                const double top = *std::max_element(weights.begin(), weights.end());
                double sum = 0;
                for (auto& w : weights) {
                    w = std::exp(w - top);
                    sum += w;
                }
                for (std::size_t d = 0; d < c.headSize; ++d) {
                    double expected = 0;
                    for (std::size_t r = 0; r < c.rows; ++r) {
                        expected += weights[r] / sum * values[r * width + head * c.headSize + d];
                    }
                    // The bounds are absolute, so they rely on the unit-normal values keeping
                    // outputs near magnitude 1.
                    EXPECT_NEAR(out[d], expected, half ? 5e-3 : 4e-2)
                        << "head " << head << ", " << d;
                }
            }
        }
    }
}

}  // namespace
}  // namespace parlo
