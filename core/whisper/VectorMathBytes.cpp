#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// GCC 12's AVX-512 conversions start from _mm512_undefined_*, which it then reports as maybe
// uninitialised or uninitialised once inlined (GCC bug 105593, fixed in later releases).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "core/whisper/VectorMath.hpp"

// VectorMath's attention over 8-bit keys and values in pairs. The query and the attention weights
// are rounded to 16 bits, so that each pair of bytes meets a pair of 16-bit factors in one
// multiply-add into 32 bits (vpdpwssd on AVX-512 VNNI, vpmaddwd on AVX2): about a third of the
// instructions of widening every byte to a float and multiplying in floats.
namespace parlo {
namespace {

// The 32-bit sums take at most this many pairs before they go into floats: each pair adds at most
// 2 · 128 · 32767, so 128 of them stay below 2^31.
constexpr std::size_t kPairsPerFlush = 128;

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

bool hasAvx512Vnni() {
    static const bool supported = hasAvx2() && __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vnni");
    return supported;
}

// The largest magnitude of `count` values, sixteen at a time on AVX-512.
__attribute__((target("avx512f"))) float largestMagnitudeAvx512(const float* in,
                                                                std::size_t count) {
    __m512 largest = _mm512_setzero_ps();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        largest = _mm512_max_ps(largest, _mm512_abs_ps(_mm512_loadu_ps(in + i)));
    }
    if (i < count) {
        const auto mask = static_cast<__mmask16>((1u << (count - i)) - 1);
        largest = _mm512_max_ps(largest, _mm512_abs_ps(_mm512_maskz_loadu_ps(mask, in + i)));
    }
    return _mm512_reduce_max_ps(largest);
}

// `in` · `inverse` rounded to nearest (even on ties, the default rounding), sixteen at a time.
__attribute__((target("avx512f"))) void roundToInt16Avx512(const float* in, std::size_t count,
                                                           float inverse, std::int16_t* out) {
    const __m512 factor = _mm512_set1_ps(inverse);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i rounded = _mm512_cvtps_epi32(_mm512_mul_ps(_mm512_loadu_ps(in + i), factor));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm512_cvtepi32_epi16(rounded));
    }
    for (; i < count; ++i) {
        out[i] = static_cast<std::int16_t>(std::nearbyint(in[i] * inverse));
    }
}

// `count` values rounded to 16 bits with one scale (the largest magnitude over 32767), then zeros
// up to `padded`; returns the scale.
float toInt16(VectorMath::PairedKernels kernels, const float* in, std::size_t count,
              std::vector<std::int16_t>& out, std::size_t padded) {
    const bool wide = kernels == VectorMath::PairedKernels::avx512Vnni;
    float largest = 0.0f;
    if (wide) {
        largest = largestMagnitudeAvx512(in, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            largest = std::max(largest, std::fabs(in[i]));
        }
    }
    const float scale = largest / 32767.0f;
    const float inverse = scale > 0.0f ? 1.0f / scale : 0.0f;
    out.assign(padded, 0);
    if (wide) {
        roundToInt16Avx512(in, count, inverse, out.data());
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = static_cast<std::int16_t>(std::nearbyint(in[i] * inverse));
        }
    }
    return scale;
}

// Two 16-bit factors as the one 32-bit lane the multiply-adds broadcast.
std::int32_t pairAt(const std::vector<std::int16_t>& factors, std::size_t pair) {
    std::int32_t both;
    std::memcpy(&both, factors.data() + 2 * pair, sizeof both);
    return both;
}

// AVX-512: 16 lanes per vector — 16 key rows of a dimension pair, or 16 value dimensions of a row
// pair — `Groups` vectors side by side; the last vector's lanes past `count` are not stored.
template <std::size_t Groups>
__attribute__((target("avx2,fma,avx512f,avx512bw,avx512vnni"))) void pairedLanesAvx512(
    const std::vector<std::int16_t>& factors, std::size_t pairs, const std::int8_t* bytes,
    std::size_t stride, std::size_t first, std::size_t count, const float* laneScales, float factor,
    float* out) {
    __m512 totals[Groups];
    for (auto& total : totals) {
        total = _mm512_setzero_ps();
    }
    for (std::size_t begin = 0; begin < pairs; begin += kPairsPerFlush) {
        __m512i sums[Groups];
        for (auto& sum : sums) {
            sum = _mm512_setzero_si512();
        }
        for (std::size_t p = begin; p < std::min(pairs, begin + kPairsPerFlush); ++p) {
            const __m512i pair = _mm512_set1_epi32(pairAt(factors, p));
            const std::int8_t* at = bytes + (p * stride + first) * 2;
            for (std::size_t g = 0; g < Groups; ++g) {
                const __m256i packed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
                sums[g] = _mm512_dpwssd_epi32(sums[g], _mm512_cvtepi8_epi16(packed), pair);
                at += 32;
            }
        }
        for (std::size_t g = 0; g < Groups; ++g) {
            totals[g] = _mm512_add_ps(totals[g], _mm512_cvtepi32_ps(sums[g]));
        }
    }
    for (std::size_t g = 0; g < Groups; ++g) {
        const std::size_t lane = first + 16 * g;
        if (lane >= count) {
            break;
        }
        const std::size_t n = std::min<std::size_t>(16, count - lane);
        const auto mask = static_cast<__mmask16>(n == 16 ? 0xffffu : (1u << n) - 1);
        __m512 scaled = _mm512_mul_ps(totals[g], _mm512_set1_ps(factor));
        if (laneScales != nullptr) {
            scaled = _mm512_mul_ps(scaled, _mm512_maskz_loadu_ps(mask, laneScales + lane));
        }
        _mm512_mask_storeu_ps(out + lane, mask, scaled);
    }
}

// AVX2: the same with 8 lanes per vector.
template <std::size_t Groups>
__attribute__((target("avx2,fma"))) void pairedLanesAvx2(const std::vector<std::int16_t>& factors,
                                                         std::size_t pairs,
                                                         const std::int8_t* bytes,
                                                         std::size_t stride, std::size_t first,
                                                         std::size_t count, const float* laneScales,
                                                         float factor, float* out) {
    __m256 totals[Groups];
    for (auto& total : totals) {
        total = _mm256_setzero_ps();
    }
    for (std::size_t begin = 0; begin < pairs; begin += kPairsPerFlush) {
        __m256i sums[Groups];
        for (auto& sum : sums) {
            sum = _mm256_setzero_si256();
        }
        for (std::size_t p = begin; p < std::min(pairs, begin + kPairsPerFlush); ++p) {
            const __m256i pair = _mm256_set1_epi32(pairAt(factors, p));
            const std::int8_t* at = bytes + (p * stride + first) * 2;
            for (std::size_t g = 0; g < Groups; ++g) {
                const __m128i packed = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
                sums[g] = _mm256_add_epi32(sums[g],
                                           _mm256_madd_epi16(_mm256_cvtepi8_epi16(packed), pair));
                at += 16;
            }
        }
        for (std::size_t g = 0; g < Groups; ++g) {
            totals[g] = _mm256_add_ps(totals[g], _mm256_cvtepi32_ps(sums[g]));
        }
    }
    for (std::size_t g = 0; g < Groups; ++g) {
        const std::size_t lane = first + 8 * g;
        if (lane >= count) {
            break;
        }
        float lanes[8];
        _mm256_storeu_ps(lanes, _mm256_mul_ps(totals[g], _mm256_set1_ps(factor)));
        for (std::size_t i = 0; i < std::min<std::size_t>(8, count - lane); ++i) {
            out[lane + i] = laneScales != nullptr ? lanes[i] * laneScales[lane + i] : lanes[i];
        }
    }
}

// out[i] = factor · laneScales[i] (if any) · Σ_p factors(p) · bytes(p, i) for i < count, where
// lane i of pair p is the two bytes at (p · stride + i) · 2: the scores over the keys and the sum
// over the values are both this, with lanes the key rows or the value dimensions.
void pairedLanes(VectorMath::PairedKernels kernels, const std::vector<std::int16_t>& factors,
                 std::size_t pairs, const std::int8_t* bytes, std::size_t stride, std::size_t count,
                 const float* laneScales, float factor, float* out) {
    std::size_t first = 0;
    if (kernels == VectorMath::PairedKernels::avx512Vnni) {
        for (; first + 64 <= count; first += 64) {
            pairedLanesAvx512<4>(factors, pairs, bytes, stride, first, count, laneScales, factor,
                                 out);
        }
        for (; first < count; first += 16) {
            pairedLanesAvx512<1>(factors, pairs, bytes, stride, first, count, laneScales, factor,
                                 out);
        }
        return;
    }
    if (kernels == VectorMath::PairedKernels::avx2) {
        for (; first + 32 <= count; first += 32) {
            pairedLanesAvx2<4>(factors, pairs, bytes, stride, first, count, laneScales, factor,
                               out);
        }
        for (; first < count; first += 8) {
            pairedLanesAvx2<1>(factors, pairs, bytes, stride, first, count, laneScales, factor,
                               out);
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t sum = 0;
        for (std::size_t p = 0; p < pairs; ++p) {
            const std::int8_t* at = bytes + (p * stride + i) * 2;
            sum += std::int64_t{factors[2 * p]} * at[0] + std::int64_t{factors[2 * p + 1]} * at[1];
        }
        const float value = factor * static_cast<float>(sum);
        out[i] = laneScales != nullptr ? value * laneScales[i] : value;
    }
}

}  // namespace

const std::vector<VectorMath::PairedKernels>& VectorMath::supportedPairedKernels() {
    static const std::vector<PairedKernels> supported = [] {
        std::vector<PairedKernels> kernels = {PairedKernels::portable};
        if (hasAvx2()) {
            kernels.push_back(PairedKernels::avx2);
        }
        if (hasAvx512Vnni()) {
            kernels.push_back(PairedKernels::avx512Vnni);
        }
        return kernels;
    }();
    return supported;
}

void VectorMath::pairedScores(const float* q, const std::int8_t* keys, const float* keyScales,
                              std::size_t dimensions, std::size_t rows, std::size_t keyStride,
                              float scale, float* scores, PairedKernels kernels) {
    const std::size_t pairs = (dimensions + 1) / 2;
    std::vector<std::int16_t> query;
    const float queryScale = toInt16(kernels, q, dimensions, query, 2 * pairs);
    pairedLanes(kernels, query, pairs, keys, keyStride, rows, keyScales, scale * queryScale,
                scores);
}

void VectorMath::pairedWeightedSum(const float* weights, const std::int8_t* values,
                                   std::size_t rows, std::size_t dimensions,
                                   std::size_t valueStride, float* out, PairedKernels kernels) {
    const std::size_t pairs = (rows + 1) / 2;
    std::vector<std::int16_t> factors;
    const float weightScale = toInt16(kernels, weights, rows, factors, 2 * pairs);
    pairedLanes(kernels, factors, pairs, values, valueStride, dimensions, nullptr, weightScale,
                out);
}

}  // namespace parlo
