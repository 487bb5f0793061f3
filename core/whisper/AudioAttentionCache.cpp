/*
 * Holds one decoder layer's cross-attention keys and values for the audio rows, either as
 * half-precision words or as bytes with one float scale per head and row, and computes one head's
 * attention for one query from them. reset sets the precision and shape and sizes the buffers, and
 * must run before setKeys and setValues, because both divide by headSize_. Those two convert or
 * quantise projected columns head by head into the layouts attend reads. release empties every
 * buffer and sets rows_ to 0.
 */
#include "core/whisper/AudioAttentionCache.hpp"

#include <algorithm>
#include <cmath>

#include "core/whisper/VectorMath.hpp"

namespace parlo {
namespace {

// `count` values to bytes with one scale, rounding to nearest; returns the scale.
float quantize(const float* in, std::size_t count, std::int8_t* out, std::size_t step) {
    // The scale maps the largest magnitude to ±127. For example, a largest value of 2.54 gives
    // scale 0.02, so an input of 1.0 becomes 50.
    float largest = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        largest = std::max(largest, std::fabs(in[i]));
    }
    const float scale = largest / 127.0f;
    // An all-zero input gives scale 0 and inverse 0, so every byte is 0 and there is no division
    // by zero.
    const float inverse = scale > 0.0f ? 1.0f / scale : 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        // `step` spaces the outputs, which lets the value layout write every other byte of an
        // interleaved row pair.
        out[i * step] = static_cast<std::int8_t>(std::nearbyint(in[i] * inverse));
    }
    return scale;
}

// Rounds up to the next multiple of 16: 1500 gives 1504 and 17 gives 32, while 16 and 0 stay as
// they are.
std::size_t roundUp16(std::size_t count) {
    return (count + 15) / 16 * 16;
}

}  // namespace

void AudioAttentionCache::reset(Precision precision, std::size_t rows, std::size_t heads,
                                std::size_t headSize) {
    const std::size_t size = rows * heads * headSize;
    precision_ = precision;
    rows_ = rows;
    headSize_ = headSize;
    // Half precision keeps keys and values as rows × heads × headSize words each, reallocated only
    // when that count changes; the 8-bit buffers are emptied.
    if (precision == Precision::half) {
        if (halfKeys_.size() != size) {
            halfKeys_ = {};
            halfValues_ = {};
            halfKeys_ = PageBuffer<std::uint16_t>(size);
            halfValues_ = PageBuffer<std::uint16_t>(size);
        }
        keys_ = {};
        values_ = {};
        return;
    }
    keyStride_ = roundUp16(rows);
    valueStride_ = roundUp16(headSize);
    // Each head's keys take ceil(headSize/2) dimension pairs of keyStride_ rows × 2 bytes, so
    // headSize 64 and 1500 rows give 32 × 1504 × 2 = 96256 bytes. Its values take ceil(rows/2) row
    // pairs of valueStride_ × 2 bytes, here 750 × 64 × 2 = 96000.
    keyBlock_ = (headSize + 1) / 2 * keyStride_ * 2;
    valueBlock_ = (rows + 1) / 2 * valueStride_ * 2;
    // Both buffers are reallocated only when either total changes, so repeated resets with the
    // same shape reuse the memory.
    if (keys_.size() != heads * keyBlock_ || values_.size() != heads * valueBlock_) {
        keys_ = {};
        values_ = {};
        keys_ = PageBuffer<std::int8_t>(heads * keyBlock_);
        values_ = PageBuffer<std::int8_t>(heads * valueBlock_);
    }
    // There is one float per head and row for keys and one for values.
    keyScales_.resize(heads * rows);
    valueScales_.resize(heads * rows);
    halfKeys_ = {};
    halfValues_ = {};
}

void AudioAttentionCache::release() {
    halfKeys_ = {};
    halfValues_ = {};
    keys_ = {};
    values_ = {};
    // Swapping with empty vectors gives up their capacity, which clear() alone would keep.
    std::vector<float>().swap(keyScales_);
    std::vector<float>().swap(valueScales_);
    rows_ = 0;
}

void AudioAttentionCache::setKeys(const float* projected, std::size_t ld, std::size_t first,
                                  std::size_t width) {
    // This loop covers the heads whose columns lie wholly in [first, first + width). With headSize
    // 64, first 128 and width 128 it covers heads 2 and 3. Calls for different heads write
    // disjoint blocks and scale entries.
    for (std::size_t head = first / headSize_; head < (first + width) / headSize_; ++head) {
        // `projected` starts at column `first`, so a head's columns begin head · headSize_ − first
        // floats in, which is 64 for head 3 in the example above.
        const float* in = projected + head * headSize_ - first;
        if (precision_ == Precision::half) {
            // Half keys are stored transposed. For each dimension d, the rows_ values are gathered
            // into `column` and converted into one contiguous run at (head · headSize_ + d) ·
            // rows_.
            std::vector<float> column(rows_);
            for (std::size_t d = 0; d < headSize_; ++d) {
                for (std::size_t r = 0; r < rows_; ++r) {
                    column[r] = in[r * ld + d];
                }
                VectorMath::toHalf(column.data(), halfKeys_.data() + (head * headSize_ + d) * rows_,
                                   rows_);
            }
            continue;
        }
        // Row r's key goes down column r of the head's block, two dimensions per row of pairs.
        std::int8_t* out = keys_.data() + head * keyBlock_;
        std::vector<std::int8_t> key(headSize_);
        for (std::size_t r = 0; r < rows_; ++r) {
            // Each row's key gets its own scale at head · rows_ + r, and its bytes are then
            // scattered into the pair layout. For example, dimension 5 of row 7 lands at (2 ·
            // keyStride_ + 7) · 2 + 1.
            keyScales_[head * rows_ + r] = quantize(in + r * ld, headSize_, key.data(), 1);
            for (std::size_t d = 0; d < headSize_; ++d) {
                out[(d / 2 * keyStride_ + r) * 2 + d % 2] = key[d];
            }
        }
    }
}

void AudioAttentionCache::setValues(const float* projected, std::size_t ld, std::size_t first,
                                    std::size_t width) {
    for (std::size_t head = first / headSize_; head < (first + width) / headSize_; ++head) {
        const float* in = projected + head * headSize_ - first;
        for (std::size_t r = 0; r < rows_; ++r) {
            if (precision_ == Precision::half) {
                // Half values stay row-major within the head: row r's headSize_ words start at
                // (head · rows_ + r) · headSize_.
                VectorMath::toHalf(in + r * ld, halfValues_.data() + (head * rows_ + r) * headSize_,
                                   headSize_);
            } else {
                // Rows 2s and 2s + 1 interleave, dimension by dimension.
                std::int8_t* out =
                    values_.data() + head * valueBlock_ + r / 2 * valueStride_ * 2 + r % 2;
                // With step 2, dimension d of row r goes to byte 2d + r % 2 of its row pair, so
                // rows 2s and 2s + 1 alternate.
                valueScales_[head * rows_ + r] = quantize(in + r * ld, headSize_, out, 2);
            }
        }
    }
}

void AudioAttentionCache::attend(std::size_t head, const float* q, float scale, float* scores,
                                 float* out) const {
    // Both half layouts give each head headSize_ · rows_ words, so one offset finds both its keys
    // and its values.
    const std::size_t block = head * headSize_ * rows_;
    if (precision_ == Precision::half) {
        VectorMath::transposedScores(q, halfKeys_.data() + block, headSize_, rows_, rows_, scale,
                                     scores);
        VectorMath::softmax(scores, rows_);
        VectorMath::weightedSum(scores, halfValues_.data() + block, rows_, headSize_, out);
        return;
    }
    const float* keyScales = keyScales_.data() + head * rows_;
    VectorMath::pairedScores(q, keys_.data() + head * keyBlock_, keyScales, headSize_, rows_,
                             keyStride_, scale, scores);
    VectorMath::softmax(scores, rows_);
    // The value scales join the attention weights, so the sum runs over bytes alone.
    const float* valueScales = valueScales_.data() + head * rows_;
    // This overwrites `scores`: after the call it holds the softmax weights times the value
    // scales, not the plain probabilities.
    for (std::size_t r = 0; r < rows_; ++r) {
        scores[r] *= valueScales[r];
    }
    VectorMath::pairedWeightedSum(scores, values_.data() + head * valueBlock_, rows_, headSize_,
                                  valueStride_, out);
}

}  // namespace parlo
