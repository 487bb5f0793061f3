#ifndef PARLO_CORE_WHISPER_DEQUANTIZE_HPP
#define PARLO_CORE_WHISPER_DEQUANTIZE_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/whisper/GgmlType.hpp"

namespace parlo {

// Expands `count` stored values of `type` starting at `source` into floats. `count` is a whole
// number of blocks (of groups for q5_0x4) for the quantised types; the caller has checked the bytes
// are there. Uses the processor's vector instructions when it has them.
void dequantizeValues(GgmlType type, const std::byte* source, std::size_t count, float* target);

// The same into a new vector (small tensors: biases, norms, position tables).
std::vector<float> dequantizeToVector(GgmlType type, std::span<const std::byte> source,
                                      std::size_t count);

}  // namespace parlo

#endif
