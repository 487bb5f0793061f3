/*
 * Dot products of one stored weight row with one activation row for q8_0, q5_0 and f16 weights,
 * using AVX2, FMA and F16C, plus the quantizer that prepares the activations. quantizeBlock turns
 * 32 floats into signed bytes, a scale, eight group offsets and a byte total. q8_0 and q5_0 walk
 * the row block by block and form integer sums in eight 32-bit lanes. They scale those sums by
 * weight scale times activation scale into one float accumulator, which is reduced once at the
 * end. Callers reach these through the table from avx2DotKernels and through avx2QuantizeBlock,
 * and need a CPU with all three extensions.
 */
#include <cstring>

#include <immintrin.h>

#include "core/whisper/DotKernels.hpp"
#include "core/whisper/GgmlType.hpp"
#include "core/whisper/UnalignedLoad.hpp"

namespace parlo {
namespace {

// The weights stream from memory row after row: asking for them a page ahead hides the wait for
// each new cache line, which the hardware prefetchers leave exposed (they stop at every page
// boundary). Measured: a decoder step 15-20 % faster than at 1 KB ahead, no better at 8 KB.
constexpr std::size_t kPrefetchBytes = 4096;

// Adds the upper half onto the lower, then lanes 2-3 onto 0-1, then lane 1 onto lane 0, so the
// total ends in lane 0.
__attribute__((target("avx2,fma,f16c"))) float sumLanes(__m256 v) {
    __m128 half = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    half = _mm_add_ps(half, _mm_movehl_ps(half, half));
    half = _mm_add_ss(half, _mm_shuffle_ps(half, half, 1));
    return _mm_cvtss_f32(half);
}

// The 32 bits of a q5_0 block's fifth bits as bytes of 0x10 (bit set) or 0.
__attribute__((target("avx2,fma,f16c"))) __m256i fifthBits(std::uint32_t bits) {
    // Both 128-bit halves hold the broadcast 32 bits, and the shuffle copies byte i/8 of them into
    // byte i, so bytes 0-7 get the first byte and bytes 24-31 the fourth.
    const __m256i spread = _mm256_shuffle_epi8(
        _mm256_set1_epi32(static_cast<int>(bits)),
        _mm256_set_epi64x(0x0303030303030303, 0x0202020202020202, 0x0101010101010101, 0));
    // Byte i is tested against bit i%8 of its copied byte, so it reports bit i; bit 9, for
    // example, lands in byte 9 and is tested with 0x02.
    const __m256i probe = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(spread, probe), probe);
    return _mm256_and_si256(set, _mm256_set1_epi8(0x10));
}

// Sums of the products of unsigned bytes `u` and signed bytes `s` per group of four.
__attribute__((target("avx2,fma,f16c"))) __m256i groupDots(__m256i u, __m256i s) {
    // maddubs adds neighbouring unsigned-by-signed products into 16-bit sums, and madd by 1 adds
    // those in pairs, so each 32-bit lane holds four products.
    return _mm256_madd_epi16(_mm256_maddubs_epi16(u, s), _mm256_set1_epi16(1));
}

__attribute__((target("avx2,fma,f16c"))) float q8_0(const std::byte* weights,
                                                    const ActivationRow& x, std::size_t blocks) {
    __m256 total = _mm256_setzero_ps();
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::byte* at = weights + b * kQ8_0BlockBytes;
        _mm_prefetch(reinterpret_cast<const char*>(at) + kPrefetchBytes, _MM_HINT_T0);
        // A q8_0 block is a 2-byte half scale followed by 32 signed bytes, and the activation row
        // has 32 bytes for each block.
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x.values + b * 32));
        // |w| times x with w's sign: an unsigned-by-signed product of the same value.
        const __m256i sums = groupDots(_mm256_abs_epi8(w), _mm256_sign_epi8(in, w));
        const float scale = _cvtsh_ss(loadUint16(at)) * x.scales[b];
        total = _mm256_fmadd_ps(_mm256_set1_ps(scale), _mm256_cvtepi32_ps(sums), total);
    }
    return sumLanes(total);
}

__attribute__((target("avx2,fma,f16c"))) float q5_0(const std::byte* weights,
                                                    const ActivationRow& x, std::size_t blocks) {
    const __m128i lowNibble = _mm_set1_epi8(0x0f);
    __m256 total = _mm256_setzero_ps();
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::byte* at = weights + b * kQ5_0BlockBytes;
        _mm_prefetch(reinterpret_cast<const char*>(at) + kPrefetchBytes, _MM_HINT_T0);
        const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 6));
        // The lower 16 bytes get the low nibbles (values 0-15) and the upper 16 bytes the high
        // nibbles (16-31), matching the activation order; the 16-bit shift pulls in bits from the
        // neighbouring byte, which the 0x0f mask clears.
        const __m256i nibbles = _mm256_set_m128i(
            _mm_and_si128(_mm_srli_epi16(packed, 4), lowNibble), _mm_and_si128(packed, lowNibble));
        const __m256i q = _mm256_or_si256(nibbles, fifthBits(loadUint32(at + 2)));
        const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x.values + b * 32));
        const __m256i offsets =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x.offsets + b * 8));
        // The offsets hold -16 times each group's activation sum, turning sum(q·x) into
        // sum((q-16)·x); q = 19, 10, 16, 16 with x = 2, 3, 0, 0 gives 68 - 80 = -12, the same as
        // 3·2 - 6·3.
        const __m256i sums = _mm256_add_epi32(groupDots(q, in), offsets);
        const float scale = _cvtsh_ss(loadUint16(at)) * x.scales[b];
        total = _mm256_fmadd_ps(_mm256_set1_ps(scale), _mm256_cvtepi32_ps(sums), total);
    }
    return sumLanes(total);
}

__attribute__((target("avx2,fma,f16c"))) __m256 halves8(const std::byte* at) {
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2,fma,f16c"))) float f16(const std::byte* weights, const float* x,
                                                   std::size_t count) {
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    std::size_t i = 0;
    // Two accumulators take 16 values per pass, then one 8-value pass, then a scalar tail: for
    // count = 27 that is one pass of 16, one of 8 and three scalar steps.
    for (; i + 16 <= count; i += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(weights + 2 * i) + kPrefetchBytes, _MM_HINT_T0);
        s0 = _mm256_fmadd_ps(halves8(weights + 2 * i), _mm256_loadu_ps(x + i), s0);
        s1 = _mm256_fmadd_ps(halves8(weights + 2 * i + 16), _mm256_loadu_ps(x + i + 8), s1);
    }
    for (; i + 8 <= count; i += 8) {
        s0 = _mm256_fmadd_ps(halves8(weights + 2 * i), _mm256_loadu_ps(x + i), s0);
    }
    float total = sumLanes(_mm256_add_ps(s0, s1));
    for (; i < count; ++i) {
        total += _cvtsh_ss(loadUint16(weights + 2 * i)) * x[i];
    }
    return total;
}

__attribute__((target("avx2,fma,f16c"))) void quantizeBlock(const float* in, std::int8_t* out,
                                                            float& scale, std::int32_t* offsets,
                                                            std::int32_t& sum) {
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    __m256 v[4];
    __m256 largest8 = _mm256_setzero_ps();
    for (std::size_t k = 0; k < 4; ++k) {
        v[k] = _mm256_loadu_ps(in + 8 * k);
        largest8 = _mm256_max_ps(largest8, _mm256_andnot_ps(signBit, v[k]));
    }
    __m128 half = _mm_max_ps(_mm256_castps256_ps128(largest8), _mm256_extractf128_ps(largest8, 1));
    half = _mm_max_ps(half, _mm_movehl_ps(half, half));
    half = _mm_max_ss(half, _mm_shuffle_ps(half, half, 1));
    const float largest = _mm_cvtss_f32(half);
    scale = largest / 127.0f;
    // For an all-zero block the scale and the inverse are both 0, so every byte becomes 0.
    const __m256 inverse = _mm256_set1_ps(largest > 0.0f ? 127.0f / largest : 0.0f);
    __m256i q[4];
    for (std::size_t k = 0; k < 4; ++k) {
        q[k] = _mm256_cvtps_epi32(_mm256_mul_ps(v[k], inverse));  // rounds to nearest even
    }
    // The packs work inside 128-bit halves, which leaves 32-bit chunks in the order q0[0-3],
    // q1[0-3], q2[0-3], q3[0-3], q0[4-7] and so on; the permutation restores input order. Values
    // stay within ±127, so saturation never clips.
    const __m256i words = _mm256_packs_epi32(q[0], q[1]);
    const __m256i words2 = _mm256_packs_epi32(q[2], q[3]);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packs_epi16(words, words2),
                                                      _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
    const __m256i groups =
        _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_set1_epi8(1), bytes), _mm256_set1_epi16(1));
    // Negating and shifting left by 4 stores -16 times each group sum, the correction the q5_0
    // kernels add.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(offsets),
                        _mm256_slli_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), groups), 4));
    __m128i total =
        _mm_add_epi32(_mm256_castsi256_si128(groups), _mm256_extracti128_si256(groups, 1));
    // Two lane swaps fold the four partial sums together, so lane 0 ends with the total of all 32
    // bytes.
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(1, 0, 3, 2)));
    total = _mm_add_epi32(total, _mm_shuffle_epi32(total, _MM_SHUFFLE(2, 3, 0, 1)));
    sum = _mm_cvtsi128_si32(total);
}

}  // namespace

void avx2QuantizeBlock(const float* in, std::int8_t* out, float& scale, std::int32_t* offsets,
                       std::int32_t& sum) {
    quantizeBlock(in, out, scale, offsets, sum);
}

const DotKernels& avx2DotKernels() {
    // The three slots after f16 stay null here; the AVX-512 VNNI table fills the first and last of
    // them with its panel product and grouped q5_0 kernel.
    static constexpr DotKernels kernels{"AVX2", quantizeBlock, q8_0,    q5_0,
                                        f16,    nullptr,       nullptr, nullptr};
    return kernels;
}

}  // namespace parlo
