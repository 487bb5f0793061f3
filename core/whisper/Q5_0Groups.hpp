#ifndef PARLO_CORE_WHISPER_Q5_0GROUPS_HPP
#define PARLO_CORE_WHISPER_Q5_0GROUPS_HPP

#include <cstddef>

#include "core/whisper/GgmlType.hpp"

namespace parlo {

// q5_0 blocks four at a time (GgmlType::q5_0x4), the same 88 bytes in the order a 512-bit kernel
// reads them: one load gives all 128 values' low four bits, two masks their fifth bits.
//   bytes  0-63: byte j holds value j of blocks 0-1 in its low nibble and value j of blocks 2-3 in
//                its high nibble (value j of blocks 0-1: block j / 32, value j % 32);
//   bytes 64-79: the four blocks' 32-bit words of fifth bits, in block order;
//   bytes 80-87: the four blocks' half-precision scales, in block order.
// A value is scale · (q − 16), as in q5_0.
inline constexpr std::size_t kQ5_0GroupFifthBits = 64;
inline constexpr std::size_t kQ5_0GroupScales = 80;

// `groups` groups from 4 · `groups` consecutive q5_0 blocks, and back.
void groupQ5_0(const std::byte* blocks, std::size_t groups, std::byte* out);
void ungroupQ5_0(const std::byte* grouped, std::size_t groups, std::byte* out);

}  // namespace parlo

#endif
