#ifndef PARLO_CORE_WHISPER_AUDIOATTENTIONCACHE_HPP
#define PARLO_CORE_WHISPER_AUDIOATTENTIONCACHE_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/whisper/PageBuffer.hpp"

namespace parlo {

// One decoder layer's keys and values of the encoded audio, which the cross-attention of every
// token reads whole, so that its pace is the memory's. In 8 bits each head's key and value of an
// audio row keep one scale (the largest magnitude over 127): half the bytes of half precision,
// which the exact arithmetic keeps as its reference. Keys are stored transposed per head (a row of
// audio rows per dimension; in 8 bits per pair of dimensions), values head after head (audio rows
// of the head's dimensions; in 8 bits per pair of rows): the layouts one token's attention streams
// through (see VectorMath).
class AudioAttentionCache {
  public:
    enum class Precision { eightBit, half };

    // Makes room for `rows` audio rows of `heads` heads of `headSize` values.
    void reset(Precision precision, std::size_t rows, std::size_t heads, std::size_t headSize);
    // Frees the memory.
    void release();

    // Takes the keys or values of the heads' columns [first, first + width) (whole heads) of
    // every row: `projected` holds them, rows `ld` values apart. Calls for different heads may
    // run at once.
    void setKeys(const float* projected, std::size_t ld, std::size_t first, std::size_t width);
    void setValues(const float* projected, std::size_t ld, std::size_t first, std::size_t width);

    // out[0, headSize) = softmax(scale · q · Kᵀ) · V over one head; `scores` has room for the rows.
    void attend(std::size_t head, const float* q, float scale, float* scores, float* out) const;

  private:
    Precision precision_ = Precision::eightBit;
    std::size_t rows_ = 0;
    std::size_t headSize_ = 0;
    // The 8-bit pairs' strides (rows and dimensions rounded up to 16) and each head's bytes.
    std::size_t keyStride_ = 0, valueStride_ = 0;
    std::size_t keyBlock_ = 0, valueBlock_ = 0;
    PageBuffer<std::uint16_t> halfKeys_, halfValues_;
    PageBuffer<std::int8_t> keys_, values_;
    std::vector<float> keyScales_, valueScales_;  // heads × rows
};

}  // namespace parlo

#endif
