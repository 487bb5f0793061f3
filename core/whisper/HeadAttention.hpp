#ifndef PARLO_CORE_WHISPER_HEADATTENTION_HPP
#define PARLO_CORE_WHISPER_HEADATTENTION_HPP

#include <cstddef>

namespace parlo {

// The encoder's self-attention of one head through the kernels' many-row products.
class HeadAttention {
  public:
    virtual ~HeadAttention() = default;

    // Takes one head's keys and values: `rows` rows of `headSize` values, `ld` apart.
    virtual void setKeysAndValues(const float* keys, const float* values, std::size_t rows,
                                  std::size_t headSize, std::size_t ld) = 0;
    // out[i · ldOut + d] = softmax(scale · q_i · Kᵀ) · V for `count` queries `ld` apart.
    virtual void attend(const float* queries, std::size_t count, std::size_t ld, float scale,
                        float* out, std::size_t ldOut) = 0;
    // How many queries one call to attend should take at most (the scores it keeps grow with it).
    virtual std::size_t queryBlock() const = 0;
};

}  // namespace parlo

#endif
