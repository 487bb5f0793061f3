#include <cstring>

// GCC 12's AVX-512 conversions start from _mm512_undefined_*, which it then reports as maybe
// uninitialised or uninitialised once inlined (GCC bug 105593, fixed in later releases).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "core/whisper/DotKernels.hpp"
#include "core/whisper/GgmlType.hpp"
#include "core/whisper/Q5_0Groups.hpp"
#include "core/whisper/UnalignedLoad.hpp"

// Two blocks per 512-bit register; an odd last block takes the 256-bit forms of the same steps.
namespace parlo {
namespace {

// The weights stream from memory row after row: asking for them a page ahead hides the wait for
// each new cache line, which the hardware prefetchers leave exposed (they stop at every page
// boundary). Measured: a decoder step 15-20 % faster than at 1 KB ahead, no better at 8 KB.
constexpr std::size_t kPrefetchBytes = 4096;

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) __m512i
load512(const void* at) {
    return _mm512_loadu_si512(at);
}

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) __m256i
load256(const void* at) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) __m128i
load128(const void* at) {
    return _mm_loadu_si128(static_cast<const __m128i*>(at));
}

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) float
sumLanes(__m256 v) {
    __m128 half = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    half = _mm_add_ps(half, _mm_movehl_ps(half, half));
    half = _mm_add_ss(half, _mm_shuffle_ps(half, half, 1));
    return _mm_cvtss_f32(half);
}

// The per-lane scales of two blocks: weight scale times activation scale, eight lanes each.
__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) __m512
pairScales(const std::byte* first, const std::byte* second, const float* activationScales) {
    const __m256i halves = _mm256_set_m128i(_mm_set1_epi16(static_cast<short>(loadUint16(second))),
                                            _mm_set1_epi16(static_cast<short>(loadUint16(first))));
    const __m512 activation = _mm512_insertf32x8(_mm512_set1_ps(activationScales[0]),
                                                 _mm256_set1_ps(activationScales[1]), 1);
    return _mm512_mul_ps(_mm512_cvtph_ps(halves), activation);
}

// vpdpbusd multiplies unsigned by signed bytes: |w| by x carrying w's sign is the same product.
__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) __m512i
signedDots(__m512i w, __m512i x) {
    const __m512i signedX =
        _mm512_mask_sub_epi8(x, _mm512_movepi8_mask(w), _mm512_setzero_si512(), x);
    return _mm512_dpbusd_epi32(_mm512_setzero_si512(), _mm512_abs_epi8(w), signedX);
}

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) __m256i
signedDots(__m256i w, __m256i x) {
    const __m256i signedX = _mm256_sign_epi8(x, w);
    return _mm256_dpbusd_epi32(_mm256_setzero_si256(), _mm256_abs_epi8(w), signedX);
}

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) float q8_0(
    const std::byte* weights, const ActivationRow& x, std::size_t blocks) {
    __m512 total = _mm512_setzero_ps();
    std::size_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        const std::byte* first = weights + b * kQ8_0BlockBytes;
        const std::byte* second = first + kQ8_0BlockBytes;
        _mm_prefetch(reinterpret_cast<const char*>(first) + kPrefetchBytes, _MM_HINT_T0);
        const __m512i w =
            _mm512_inserti64x4(_mm512_castsi256_si512(load256(first + 2)), load256(second + 2), 1);
        const __m512i sums = signedDots(w, load512(x.values + b * 32));
        total = _mm512_fmadd_ps(_mm512_cvtepi32_ps(sums), pairScales(first, second, x.scales + b),
                                total);
    }
    float sum = _mm512_reduce_add_ps(total);
    if (b < blocks) {
        const std::byte* at = weights + b * kQ8_0BlockBytes;
        const __m256i sums = signedDots(load256(at + 2), load256(x.values + b * 32));
        const float scale = _cvtsh_ss(loadUint16(at)) * x.scales[b];
        sum += scale * sumLanes(_mm256_cvtepi32_ps(sums));
    }
    return sum;
}

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) float q5_0(
    const std::byte* weights, const ActivationRow& x, std::size_t blocks) {
    const __m512i lowNibble = _mm512_set1_epi8(0x0f);
    const __m512i fifth = _mm512_set1_epi8(0x10);
    __m512 total = _mm512_setzero_ps();
    std::size_t b = 0;
    for (; b + 2 <= blocks; b += 2) {
        const std::byte* first = weights + b * kQ5_0BlockBytes;
        const std::byte* second = first + kQ5_0BlockBytes;
        _mm_prefetch(reinterpret_cast<const char*>(first) + kPrefetchBytes, _MM_HINT_T0);
        // [first's nibbles | second's nibbles | their high halves], reordered so that each block's
        // values 0-15 (low nibbles) precede its values 16-31 (high nibbles).
        const __m256i packed = _mm256_set_m128i(load128(second + 6), load128(first + 6));
        __m512i q =
            _mm512_inserti64x4(_mm512_castsi256_si512(packed), _mm256_srli_epi16(packed, 4), 1);
        q = _mm512_and_si512(_mm512_shuffle_i64x2(q, q, _MM_SHUFFLE(3, 1, 2, 0)), lowNibble);
        const __mmask64 fifthBits = static_cast<__mmask64>(loadUint32(first + 2)) |
                                    static_cast<__mmask64>(loadUint32(second + 2)) << 32;
        q = _mm512_mask_add_epi8(q, fifthBits, q, fifth);
        const __m512i sums =
            _mm512_dpbusd_epi32(load512(x.offsets + b * 8), q, load512(x.values + b * 32));
        total = _mm512_fmadd_ps(_mm512_cvtepi32_ps(sums), pairScales(first, second, x.scales + b),
                                total);
    }
    float sum = _mm512_reduce_add_ps(total);
    if (b < blocks) {
        const std::byte* at = weights + b * kQ5_0BlockBytes;
        const __m128i packed = load128(at + 6);
        __m256i q = _mm256_and_si256(_mm256_set_m128i(_mm_srli_epi16(packed, 4), packed),
                                     _mm256_set1_epi8(0x0f));
        q = _mm256_mask_add_epi8(q, loadUint32(at + 2), q, _mm256_set1_epi8(0x10));
        const __m256i sums =
            _mm256_dpbusd_epi32(load256(x.offsets + b * 8), q, load256(x.values + b * 32));
        const float scale = _cvtsh_ss(loadUint16(at)) * x.scales[b];
        sum += scale * sumLanes(_mm256_cvtepi32_ps(sums));
    }
    return sum;
}

// A group's 64 bytes of nibbles give two vectors, blocks 0-1 and blocks 2-3, each matching 64
// consecutive activation bytes; its eight bytes of fifth bits are each vector's mask. About half
// the instructions per block of the stored layout, whose two blocks per vector need gathering.
__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) float
q5_0Groups(const std::byte* weights, const ActivationRow& x, std::size_t groups) {
    const __m512i lowNibble = _mm512_set1_epi8(0x0f);
    const __m512i fifth = _mm512_set1_epi8(0x10);
    // Lanes 0-7 take the first block's scale, 8-15 the second's (blocks 0-1, or 2-3).
    const __m512i firstPair = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m512i secondPair = _mm512_setr_epi32(2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    __m512 low = _mm512_setzero_ps(), high = _mm512_setzero_ps();
    for (std::size_t g = 0; g < groups; ++g) {
        const std::byte* at = weights + g * kQ5_0GroupBytes;
        _mm_prefetch(reinterpret_cast<const char*>(at) + kPrefetchBytes, _MM_HINT_T0);
        const __m512i nibbles = load512(at);
        __m512i first = _mm512_and_si512(nibbles, lowNibble);
        __m512i second = _mm512_and_si512(_mm512_srli_epi16(nibbles, 4), lowNibble);
        first = _mm512_mask_add_epi8(first, loadUint64(at + kQ5_0GroupFifthBits), first, fifth);
        second =
            _mm512_mask_add_epi8(second, loadUint64(at + kQ5_0GroupFifthBits + 8), second, fifth);
        const std::size_t b = g * kQ5_0GroupBlocks;
        const __m512i firstSums =
            _mm512_dpbusd_epi32(load512(x.offsets + b * 8), first, load512(x.values + b * 32));
        const __m512i secondSums = _mm512_dpbusd_epi32(load512(x.offsets + b * 8 + 16), second,
                                                       load512(x.values + b * 32 + 64));
        const __m128 scales = _mm_mul_ps(
            _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + kQ5_0GroupScales))),
            _mm_loadu_ps(x.scales + b));
        const __m512 wide = _mm512_castps128_ps512(scales);
        low = _mm512_fmadd_ps(_mm512_cvtepi32_ps(firstSums), _mm512_permutexvar_ps(firstPair, wide),
                              low);
        high = _mm512_fmadd_ps(_mm512_cvtepi32_ps(secondSums),
                               _mm512_permutexvar_ps(secondPair, wide), high);
    }
    return _mm512_reduce_add_ps(_mm512_add_ps(low, high));
}

__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) float f16(
    const std::byte* weights, const float* x, std::size_t count) {
    __m512 s0 = _mm512_setzero_ps(), s1 = _mm512_setzero_ps();
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        _mm_prefetch(reinterpret_cast<const char*>(weights + 2 * i) + kPrefetchBytes, _MM_HINT_T0);
        s0 = _mm512_fmadd_ps(_mm512_cvtph_ps(load256(weights + 2 * i)), _mm512_loadu_ps(x + i), s0);
        s1 = _mm512_fmadd_ps(_mm512_cvtph_ps(load256(weights + 2 * i + 32)),
                             _mm512_loadu_ps(x + i + 16), s1);
    }
    if (i < count) {
        // The rest, up to 31 values, under masks: no load touches memory past the row.
        const std::size_t rest = count - i;
        const auto firstMask = static_cast<__mmask16>(rest >= 16 ? 0xffffu : (1u << rest) - 1);
        s0 = _mm512_fmadd_ps(_mm512_cvtph_ps(_mm256_maskz_loadu_epi16(firstMask, weights + 2 * i)),
                             _mm512_maskz_loadu_ps(firstMask, x + i), s0);
        if (rest > 16) {
            const auto secondMask = static_cast<__mmask16>((1u << (rest - 16)) - 1);
            s1 = _mm512_fmadd_ps(
                _mm512_cvtph_ps(_mm256_maskz_loadu_epi16(secondMask, weights + 2 * i + 32)),
                _mm512_maskz_loadu_ps(secondMask, x + i + 16), s1);
        }
    }
    return _mm512_reduce_add_ps(_mm512_add_ps(s0, s1));
}

}  // namespace

const DotKernels& avx512VnniDotKernels() {
    static constexpr DotKernels kernels{
        "AVX-512 VNNI",         avx2QuantizeBlock, q8_0,    q5_0,      f16,
        avx512VnniPanelProduct, nullptr,           nullptr, q5_0Groups};
    return kernels;
}

}  // namespace parlo
