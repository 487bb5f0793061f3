/*
 * Expands stored weights of type f32, f16, q8_0, q5_0 and grouped q5_0 into floats. Each quantised
 * block is a half-precision scale followed by its integers. The portable loops decode one value at
 * a time. The AVX2 versions, chosen by a check made once per process, load a block's bytes
 * together and share storeScaledBytes to widen and scale them. Grouped q5_0 is first turned back
 * into plain blocks, one group at a time.
 */
#include "core/whisper/Dequantize.hpp"

#include <array>
#include <cstring>

#include <immintrin.h>

#include "core/whisper/Float16.hpp"
#include "core/whisper/Q5_0Groups.hpp"
#include "core/whisper/UnalignedLoad.hpp"

namespace parlo {
namespace {

void f16Portable(const std::byte* source, std::size_t count, float* target) {
    for (std::size_t i = 0; i < count; ++i) {
        target[i] = Float16::toFloat(loadUint16(source + 2 * i));
    }
}

void q8_0Portable(const std::byte* source, std::size_t count, float* target) {
    for (std::size_t block = 0; block < count / kQuantBlockValues; ++block) {
        const std::byte* at = source + block * kQ8_0BlockBytes;
        // A q8_0 block is 2 bytes of scale followed by 32 signed bytes, each of which is
        // multiplied by that scale.
        const float scale = Float16::toFloat(loadUint16(at));
        for (std::size_t j = 0; j < kQuantBlockValues; ++j) {
            target[block * kQuantBlockValues + j] =
                scale * static_cast<float>(static_cast<std::int8_t>(at[2 + j]));
        }
    }
}

void q5_0Portable(const std::byte* source, std::size_t count, float* target) {
    for (std::size_t block = 0; block < count / kQuantBlockValues; ++block) {
        const std::byte* at = source + block * kQ5_0BlockBytes;
        const float scale = Float16::toFloat(loadUint16(at));
        // A q5_0 block is the scale, then a 32-bit word of fifth bits, then 16 bytes. The low
        // nibbles of those bytes are values 0–15 and the high nibbles are values 16–31.
        const std::uint32_t highBits = loadUint32(at + 2);
        float* out = target + block * kQuantBlockValues;
        for (std::size_t j = 0; j < 16; ++j) {
            const auto packed = static_cast<unsigned>(at[6 + j]);
            // Bit j (or j + 16) of the word becomes bit 4, and subtracting 16 maps 0…31 to −16…15.
            // For example, byte 0x3A with bit 0 set and bit 16 clear gives 26 − 16 = 10 for value
            // 0 and 3 − 16 = −13 for value 16.
            const unsigned low = (packed & 0x0fu) | (((highBits >> j) & 1u) << 4);
            const unsigned high = (packed >> 4) | (((highBits >> (j + 16)) & 1u) << 4);
            out[j] = scale * static_cast<float>(static_cast<int>(low) - 16);
            out[j + 16] = scale * static_cast<float>(static_cast<int>(high) - 16);
        }
    }
}

// 8 bits of a q5_0 block's fifth-bit word -> 8 bytes of 0x10 or 0.
constexpr std::array<std::uint64_t, 256> makeFifthBitTable() {
    // Each set bit k of the index puts 0x10 in byte k, so index 0b101 sets bytes 0 and 2. This is
    // the same 0x10 the scalar loop adds as bit 4.
    std::array<std::uint64_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint64_t spread = 0;
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((byte >> bit) & 1u) {
                spread |= std::uint64_t{0x10} << (8 * bit);
            }
        }
        table[byte] = spread;
    }
    return table;
}
constexpr auto kFifthBits = makeFifthBitTable();

__attribute__((target("avx2,fma,f16c"))) void storeScaledBytes(__m256i values, float scale,
                                                               float* out) {
    // The 32 signed bytes are sign-extended to floats eight at a time, lower lane first and then
    // upper, multiplied by the scale, and stored to out[0…31].
    const __m256 factor = _mm256_set1_ps(scale);
    const __m128i low = _mm256_castsi256_si128(values);
    const __m128i high = _mm256_extracti128_si256(values, 1);
    _mm256_storeu_ps(out, _mm256_mul_ps(factor, _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(low))));
    _mm256_storeu_ps(
        out + 8,
        _mm256_mul_ps(factor, _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(_mm_srli_si128(low, 8)))));
    _mm256_storeu_ps(out + 16,
                     _mm256_mul_ps(factor, _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(high))));
    _mm256_storeu_ps(
        out + 24,
        _mm256_mul_ps(factor, _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(_mm_srli_si128(high, 8)))));
}

__attribute__((target("avx2,fma,f16c"))) void f16Avx2(const std::byte* source, std::size_t count,
                                                      float* target) {
    std::size_t i = 0;
    // Converts eight halves per step and leaves the rest to the portable loop, so a count of 21
    // converts 16 here and 5 there.
    for (; i + 8 <= count; i += 8) {
        const __m128i halves = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
        _mm256_storeu_ps(target + i, _mm256_cvtph_ps(halves));
    }
    f16Portable(source + 2 * i, count - i, target + i);
}

__attribute__((target("avx2,fma,f16c"))) void q8_0Avx2(const std::byte* source, std::size_t count,
                                                       float* target) {
    for (std::size_t block = 0; block < count / kQuantBlockValues; ++block) {
        const std::byte* at = source + block * kQ8_0BlockBytes;
        const float scale = _cvtsh_ss(loadUint16(at));
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
        storeScaledBytes(values, scale, target + block * kQuantBlockValues);
    }
}

__attribute__((target("avx2,fma,f16c"))) void q5_0Avx2(const std::byte* source, std::size_t count,
                                                       float* target) {
    const __m128i lowNibble = _mm_set1_epi8(0x0f);
    const __m256i sixteen = _mm256_set1_epi8(16);
    for (std::size_t block = 0; block < count / kQuantBlockValues; ++block) {
        const std::byte* at = source + block * kQ5_0BlockBytes;
        const float scale = _cvtsh_ss(loadUint16(at));
        const std::uint32_t highBits = loadUint32(at + 2);
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 6));
        const __m128i lows = _mm_and_si128(packed, lowNibble);
        // The 16-bit shift pulls bits of the neighbouring byte into each byte's top nibble; the
        // mask drops them, leaving each byte's own high nibble.
        const __m128i highs = _mm_and_si128(_mm_srli_epi16(packed, 4), lowNibble);
        // Low nibbles fill the lower 128 bits (values 0–15) and high nibbles fill the upper 128
        // bits (values 16–31), the same order the scalar loop writes.
        const __m256i nibbles = _mm256_set_m128i(highs, lows);
        // _mm256_set_epi64x takes its highest element first, so byte k of the word spreads into
        // values 8k…8k+7.
        const __m256i fifth =
            _mm256_set_epi64x(static_cast<long long>(kFifthBits[(highBits >> 24) & 0xffu]),
                              static_cast<long long>(kFifthBits[(highBits >> 16) & 0xffu]),
                              static_cast<long long>(kFifthBits[(highBits >> 8) & 0xffu]),
                              static_cast<long long>(kFifthBits[highBits & 0xffu]));
        // The OR cannot carry because the nibbles stay below 16. The byte subtraction then gives
        // −16…15, which fits a signed byte.
        const __m256i values = _mm256_sub_epi8(_mm256_or_si256(nibbles, fifth), sixteen);
        storeScaledBytes(values, scale, target + block * kQuantBlockValues);
    }
}

bool hasAvx2() {
    // Every processor with AVX2 also has F16C.
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

}  // namespace

void dequantizeValues(GgmlType type, const std::byte* source, std::size_t count, float* target) {
    const bool fast = hasAvx2();
    switch (type) {
        case GgmlType::f32:
            // f32 is already floats, so this is a straight copy of count · 4 bytes.
            std::memcpy(target, source, count * sizeof(float));
            return;
        case GgmlType::f16:
            return fast ? f16Avx2(source, count, target) : f16Portable(source, count, target);
        case GgmlType::q8_0:
            return fast ? q8_0Avx2(source, count, target) : q8_0Portable(source, count, target);
        case GgmlType::q5_0:
            return fast ? q5_0Avx2(source, count, target) : q5_0Portable(source, count, target);
        case GgmlType::q5_0x4: {
            // Rare (a token's embedding, a panel for OpenBLAS): back to blocks a group at a time.
            constexpr std::size_t kValues = kQ5_0GroupBlocks * kQuantBlockValues;
            std::byte blocks[kQ5_0GroupBytes];
            // count must hold whole groups: g runs count / kValues times, and each group is
            // unpacked into the stack buffer and decoded as plain q5_0 blocks.
            for (std::size_t g = 0; g < count / kValues; ++g) {
                ungroupQ5_0(source + g * kQ5_0GroupBytes, 1, blocks);
                dequantizeValues(GgmlType::q5_0, blocks, kValues, target + g * kValues);
            }
            return;
        }
    }
}

std::vector<float> dequantizeToVector(GgmlType type, std::span<const std::byte> source,
                                      std::size_t count) {
    std::vector<float> values(count);
    dequantizeValues(type, source.data(), count, values.data());
    return values;
}

}  // namespace parlo
