/*
 * Rearranges q5_0 blocks into 88-byte groups of four and back. groupQ5_0 packs the low four bits
 * of value v of block b with those of block b + 2 into one byte, then copies each block's
 * fifth-bit word and scale after them. ungroupQ5_0 reads those same spots to rebuild each block's
 * scale, fifth bits and nibble pairs, so the two calls undo each other.
 */
#include "core/whisper/Q5_0Groups.hpp"

#include <cstring>

namespace parlo {
namespace {

constexpr std::size_t kHalfBlock = kQuantBlockValues / 2;
constexpr std::size_t kNibbles = 6;  // offset of a q5_0 block's nibbles

// A q5_0 block's value j (0-31) without its fifth bit.
unsigned lowBits(const std::byte* block, std::size_t j) {
    // Values j and j + 16 share byte kNibbles + j % 16: j < 16 takes the low nibble, the rest the
    // high one, e.g. value 20 is the high nibble of byte 10.
    const auto packed = static_cast<unsigned>(block[kNibbles + j % kHalfBlock]);
    return j < kHalfBlock ? packed & 0x0fu : packed >> 4;
}

}  // namespace

void groupQ5_0(const std::byte* blocks, std::size_t groups, std::byte* out) {
    for (std::size_t g = 0; g < groups; ++g) {
        const std::byte* in = blocks + g * kQ5_0GroupBytes;
        std::byte* group = out + g * kQ5_0GroupBytes;
        for (std::size_t j = 0; j < 2 * kQuantBlockValues; ++j) {
            // Example: j = 40 pairs value 8 of block 1 (low nibble) with value 8 of block 3 (high
            // nibble). The group is written while the blocks are still being read, so the two
            // buffers must not overlap.
            const std::byte* low = in + j / kQuantBlockValues * kQ5_0BlockBytes;
            const std::byte* high = low + 2 * kQ5_0BlockBytes;
            const std::size_t value = j % kQuantBlockValues;
            group[j] = static_cast<std::byte>(lowBits(low, value) | lowBits(high, value) << 4);
        }
        for (std::size_t b = 0; b < kQ5_0GroupBlocks; ++b) {
            const std::byte* block = in + b * kQ5_0BlockBytes;
            std::memcpy(group + kQ5_0GroupFifthBits + 4 * b, block + 2, 4);
            std::memcpy(group + kQ5_0GroupScales + 2 * b, block, 2);
        }
    }
}

void ungroupQ5_0(const std::byte* grouped, std::size_t groups, std::byte* out) {
    for (std::size_t g = 0; g < groups; ++g) {
        const std::byte* group = grouped + g * kQ5_0GroupBytes;
        for (std::size_t b = 0; b < kQ5_0GroupBlocks; ++b) {
            std::byte* block = out + (g * kQ5_0GroupBlocks + b) * kQ5_0BlockBytes;
            std::memcpy(block, group + kQ5_0GroupScales + 2 * b, 2);
            std::memcpy(block + 2, group + kQ5_0GroupFifthBits + 4 * b, 4);
            // Block b's values are the low (b < 2) or high (b >= 2) nibbles of 32 bytes.
            const std::byte* source = group + (b % 2) * kQuantBlockValues;
            // Example: b = 3 reads bytes 32-63 and takes their high nibbles; byte kNibbles + j
            // gets value j in its low half and value j + 16 in its high half.
            const unsigned shift = b < 2 ? 0 : 4;
            for (std::size_t j = 0; j < kHalfBlock; ++j) {
                const unsigned first = (static_cast<unsigned>(source[j]) >> shift) & 0x0fu;
                const unsigned second =
                    (static_cast<unsigned>(source[j + kHalfBlock]) >> shift) & 0x0fu;
                block[kNibbles + j] = static_cast<std::byte>(first | second << 4);
            }
        }
    }
}

}  // namespace parlo
