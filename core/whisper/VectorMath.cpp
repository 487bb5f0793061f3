/*
 * Computes VectorMath's float and half-precision kernels: every public method reads a cached
 * processor-support flag and picks an AVX-512, AVX2/FMA or plain scalar version of the same
 * arithmetic. The vector versions work on 8 or 16 lanes at a time. They finish the leftover values
 * either with masked loads and stores or with a scalar loop that uses the standard library's exp
 * and erf, so the last few results may differ slightly in rounding from the rest. exp8 and exp16
 * are the shared approximations behind softmax, expWeights and gelu. softmax composes a maximum
 * pass, an in-place shifted exponential and a multiply by the inverse sum. The attention pair
 * transposedScores and weightedSum keep several 8-lane sums in registers while streaming
 * half-precision rows, and convert each half to float as it is loaded.
 */
#include "core/whisper/VectorMath.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

// GCC 12's AVX-512 conversions start from _mm512_undefined_*, which it then reports as maybe
// uninitialised or uninitialised once inlined (GCC bug 105593, fixed in later releases).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "core/whisper/Float16.hpp"

namespace parlo {
namespace {

// The function-local static queries the processor once per process, and its initialisation is
// thread-safe. FMA is required along with AVX2 because every AVX2 kernel here uses fused
// multiply-adds.
bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

// exp by range reduction to x = n·ln2 + r, |r| ≤ ln2/2, and a degree-6 polynomial for e^r; the
// eight- and sixteen-wide forms share these constants.
constexpr float kExpLowest = -87.3f, kExpHighest = 88.3f;
constexpr float kLog2E = 1.44269504088896341f;
// kLn2High has few significant bits, so n · kLn2High is exact for the integers n that the clamp
// allows. Subtracting kLn2Low afterwards corrects the remainder with little rounding.
constexpr float kLn2High = 0.693359375f, kLn2Low = -2.12194440e-4f;  // ln 2 in two parts
constexpr float kExpPolynomial[] = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                                    4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};

__attribute__((target("avx2,fma"))) __m256 exp8(__m256 x) {
    // The clamp keeps n + 127 between 1 and 254, so the built power of two is a normal finite
    // float. For x = 88.3, n = floor(127.39 + 0.5) = 127 and the exponent field is 254. For x =
    // -87.3, n = floor(-125.95 + 0.5) = -126 and the exponent field is 1.
    x = _mm256_min_ps(_mm256_max_ps(x, _mm256_set1_ps(kExpLowest)), _mm256_set1_ps(kExpHighest));
    // floor(x · log2 e + 0.5) rounds to the nearest integer, which is what keeps |r| ≤ ln2/2.
    const __m256 n =
        _mm256_floor_ps(_mm256_fmadd_ps(x, _mm256_set1_ps(kLog2E), _mm256_set1_ps(0.5f)));
    __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(kLn2High), x);
    r = _mm256_fnmadd_ps(n, _mm256_set1_ps(kLn2Low), r);
    __m256 p = _mm256_set1_ps(kExpPolynomial[0]);
    for (std::size_t i = 1; i < std::size(kExpPolynomial); ++i) {
        p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(kExpPolynomial[i]));
    }
    const __m256 r2 = _mm256_mul_ps(r, r);
    const __m256 y = _mm256_add_ps(_mm256_fmadd_ps(p, r2, r), _mm256_set1_ps(1.0f));
    // n is already integral, so the conversion is exact. Shifting n + 127 into bits 23–30 builds
    // the float 2^n directly.
    const __m256i power =
        _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_mul_ps(y, _mm256_castsi256_ps(power));
}

// AVX2 is also required because the AVX-512 kernels inline AVX2/FMA code such as normedEight's
// 256-bit fmadd.
bool hasAvx512() {
    static const bool supported = hasAvx2() && __builtin_cpu_supports("avx512f");
    return supported;
}

bool hasAvx512Vl() {
    static const bool supported = hasAvx512() && __builtin_cpu_supports("avx512vl");
    return supported;
}

// exp8's steps sixteen at a time.
__attribute__((target("avx512f"))) __m512 exp16(__m512 x) {
    x = _mm512_min_ps(_mm512_max_ps(x, _mm512_set1_ps(kExpLowest)), _mm512_set1_ps(kExpHighest));
    // Rounding toward negative infinity is the sixteen-wide floor that exp8 uses.
    const __m512 n =
        _mm512_roundscale_ps(_mm512_fmadd_ps(x, _mm512_set1_ps(kLog2E), _mm512_set1_ps(0.5f)),
                             _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    __m512 r = _mm512_fnmadd_ps(n, _mm512_set1_ps(kLn2High), x);
    r = _mm512_fnmadd_ps(n, _mm512_set1_ps(kLn2Low), r);
    __m512 p = _mm512_set1_ps(kExpPolynomial[0]);
    for (std::size_t i = 1; i < std::size(kExpPolynomial); ++i) {
        p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(kExpPolynomial[i]));
    }
    const __m512 r2 = _mm512_mul_ps(r, r);
    const __m512 y = _mm512_add_ps(_mm512_fmadd_ps(p, r2, r), _mm512_set1_ps(1.0f));
    const __m512i power =
        _mm512_slli_epi32(_mm512_add_epi32(_mm512_cvtps_epi32(n), _mm512_set1_epi32(127)), 23);
    return _mm512_mul_ps(y, _mm512_castsi512_ps(power));
}

// expWeights sixteen at a time (the encoder's attention makes a window's worth of them per head).
__attribute__((target("avx512f"))) float expWeightsAvx512(const float* x, std::size_t count,
                                                          float* out) {
    // The first pass finds the maximum and the second writes exp(x − max), so every exponent is ≤
    // 0 and no result exceeds 1.
    __m512 top16 = _mm512_set1_ps(-INFINITY);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        top16 = _mm512_max_ps(top16, _mm512_loadu_ps(x + i));
    }
    // The mask covers the count % 16 values left over. With count = 37 the loop stops at i = 32
    // and the mask is (1 << 5) − 1 = 0x1f. When count is a multiple of 16 the mask is 0 and the
    // masked steps touch nothing.
    const auto rest = static_cast<__mmask16>((1u << (count - i)) - 1);
    // The masked load reads no memory past count, and mask_max keeps top16's own lanes outside the
    // mask. The zeros loaded there therefore never become the maximum when every input is
    // negative.
    top16 = _mm512_mask_max_ps(top16, rest, top16, _mm512_maskz_loadu_ps(rest, x + i));
    const __m512 top = _mm512_set1_ps(_mm512_reduce_max_ps(top16));
    __m512 sum = _mm512_setzero_ps();
    for (i = 0; i + 16 <= count; i += 16) {
        const __m512 e = exp16(_mm512_sub_ps(_mm512_loadu_ps(x + i), top));
        _mm512_storeu_ps(out + i, e);
        sum = _mm512_add_ps(sum, e);
    }
    // Inactive lanes compute exp(0 − top), but the masked store and the masked add leave those
    // lanes out of both out and the sum.
    const __m512 e = exp16(_mm512_sub_ps(_mm512_maskz_loadu_ps(rest, x + i), top));
    _mm512_mask_storeu_ps(out + i, rest, e);
    sum = _mm512_mask_add_ps(sum, rest, sum, e);
    return _mm512_reduce_add_ps(sum);
}

// Eight values (those of `mask`) of layerNorm's output, given the mean and 1/deviation.
__attribute__((target("avx2,fma,avx512f,avx512vl"))) __m256 normedEight(
    const float* x, __m512d center, __m512d scale, const float* gain, const float* bias,
    __mmask8 mask) {
    // The subtraction and scaling happen in doubles, and the result is narrowed to float before
    // gain and bias. The scalar loop in layerNorm follows the same order, so the two paths agree.
    // Masked loads give zeros beyond the last value and never read past it.
    const __m512d d = _mm512_sub_pd(_mm512_cvtps_pd(_mm256_maskz_loadu_ps(mask, x)), center);
    const __m256 y = _mm512_cvtpd_ps(_mm512_mul_pd(d, scale));
    return _mm256_fmadd_ps(y, _mm256_maskz_loadu_ps(mask, gain), _mm256_maskz_loadu_ps(mask, bias));
}

// layerNorm eight values at a time: the sums in doubles as the plain loop keeps them.
__attribute__((target("avx2,fma,avx512f,avx512vl"))) void layerNormAvx512(
    const float* x, std::size_t count, const float* gain, const float* bias, float* out) {
    // With count = 13, whole = 8 and rest = (1 << 5) − 1 = 0x1f. With count = 16, rest is 0 and
    // the tail steps add nothing.
    const std::size_t whole = count / 8 * 8;
    const auto rest = static_cast<__mmask8>((1u << (count - whole)) - 1);
    __m512d sum = _mm512_setzero_pd();
    for (std::size_t i = 0; i < whole; i += 8) {
        sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_loadu_ps(x + i)));
    }
    // Masked-off lanes load as zero, so they add nothing to the sum.
    sum = _mm512_add_pd(sum, _mm512_cvtps_pd(_mm256_maskz_loadu_ps(rest, x + whole)));
    const double mean = _mm512_reduce_add_pd(sum) / static_cast<double>(count);
    const __m512d center = _mm512_set1_pd(mean);
    __m512d squares = _mm512_setzero_pd();
    for (std::size_t i = 0; i < whole; i += 8) {
        const __m512d d = _mm512_sub_pd(_mm512_cvtps_pd(_mm256_loadu_ps(x + i)), center);
        squares = _mm512_fmadd_pd(d, d, squares);
    }
    // maskz_sub zeroes the inactive lanes. A plain subtraction would leave −mean there, and each
    // missing value would then add mean² to the squares.
    const __m512d last =
        _mm512_maskz_sub_pd(rest, _mm512_cvtps_pd(_mm256_maskz_loadu_ps(rest, x + whole)), center);
    squares = _mm512_fmadd_pd(last, last, squares);
    const double variance = _mm512_reduce_add_pd(squares) / static_cast<double>(count);
    // The 1e-5 keeps a constant input finite: a variance of 0 gives a scale of 1/√1e-5 ≈ 316.2
    // instead of a division by zero.
    const __m512d scale = _mm512_set1_pd(1.0 / std::sqrt(variance + 1e-5));
    for (std::size_t i = 0; i < whole; i += 8) {
        _mm256_storeu_ps(out + i, normedEight(x + i, center, scale, gain + i, bias + i, 0xff));
    }
    _mm256_mask_storeu_ps(out + whole, rest,
                          normedEight(x + whole, center, scale, gain + whole, bias + whole, rest));
}

// out[i] = exp(x[i] - shift) (in place when out is x); returns the sum.
__attribute__((target("avx2,fma"))) float shiftedExpAvx2(const float* x, std::size_t count,
                                                         float shift, float* out) {
    // Each block is loaded before it is stored, so out may equal x for the in-place use by
    // shiftedExp and softmax. This path clamps arguments to [-87.3, 88.3] through exp8, while its
    // scalar tail and VectorMath::shiftedExp's scalar path call std::exp unclamped.
    const __m256 s = _mm256_set1_ps(shift);
    __m256 sum = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 e = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i), s));
        _mm256_storeu_ps(out + i, e);
        sum = _mm256_add_ps(sum, e);
    }
    // The eight partial sums are reduced through memory, then the scalar tail adds its values to
    // that total.
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, sum);
    float total =
        lanes[0] + lanes[1] + lanes[2] + lanes[3] + lanes[4] + lanes[5] + lanes[6] + lanes[7];
    for (; i < count; ++i) {
        out[i] = std::exp(x[i] - shift);
        total += out[i];
    }
    return total;
}

// Returns −∞ for count 0, because neither loop runs and no lane is ever raised.
__attribute__((target("avx2,fma"))) float largestAvx2(const float* x, std::size_t count) {
    __m256 top8 = _mm256_set1_ps(-INFINITY);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        top8 = _mm256_max_ps(top8, _mm256_loadu_ps(x + i));
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, top8);
    float top = -INFINITY;
    for (const float lane : lanes) {
        top = std::max(top, lane);
    }
    for (; i < count; ++i) {
        top = std::max(top, x[i]);
    }
    return top;
}

// The maximum is subtracted before the exponential, so the largest element becomes exp(0) = 1. The
// sum is then at least 1 and its inverse stays finite.
__attribute__((target("avx2,fma"))) void softmaxAvx2(float* x, std::size_t count) {
    const float top = largestAvx2(x, count);
    const __m256 inverse = _mm256_set1_ps(1.0f / shiftedExpAvx2(x, count, top, x));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_ps(x + i, _mm256_mul_ps(_mm256_loadu_ps(x + i), inverse));
    }
    for (; i < count; ++i) {
        // All eight lanes of inverse hold the same value, so lane 0 serves the scalar tail.
        x[i] *= _mm256_cvtss_f32(inverse);
    }
}

// erf(|z|) after Abramowitz and Stegun 7.1.26, sign restored.
__attribute__((target("avx2,fma"))) void geluAvx2(float* x, std::size_t count) {
    // −0.0f has only the sign bit set, so andnot takes the absolute value and and extracts the
    // sign.
    const __m256 signMask = _mm256_set1_ps(-0.0f);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256 z = _mm256_mul_ps(v, _mm256_set1_ps(0.70710678118654752f));
        const __m256 a = _mm256_andnot_ps(signMask, z);
        const __m256 t =
            _mm256_div_ps(_mm256_set1_ps(1.0f),
                          _mm256_fmadd_ps(a, _mm256_set1_ps(0.3275911f), _mm256_set1_ps(1.0f)));
        __m256 p = _mm256_set1_ps(1.061405429f);
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(-1.453152027f));
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(1.421413741f));
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(-0.284496736f));
        p = _mm256_fmadd_ps(p, t, _mm256_set1_ps(0.254829592f));
        p = _mm256_mul_ps(p, t);
        // e^(−|z|²) comes from the shared exp8, whose clamp at -87.3 keeps large |z| finite.
        const __m256 e = exp8(_mm256_sub_ps(_mm256_setzero_ps(), _mm256_mul_ps(a, a)));
        const __m256 erfAbs = _mm256_fnmadd_ps(p, e, _mm256_set1_ps(1.0f));
        // erf is odd, so OR-ing z's sign bit onto erf(|z|) gives erf(z). For x = −2, z ≈ −1.414
        // and erf ≈ −0.9545, which gives 0.5·(−2)·0.0455 ≈ −0.0455.
        const __m256 erf = _mm256_or_ps(erfAbs, _mm256_and_ps(signMask, z));
        _mm256_storeu_ps(x + i, _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), v),
                                              _mm256_add_ps(_mm256_set1_ps(1.0f), erf)));
    }
    for (; i < count; ++i) {
        // The tail uses the library's erf, not the 7.1.26 approximation.
        x[i] = 0.5f * x[i] * (1.0f + std::erf(x[i] * 0.70710678118654752f));
    }
}

__attribute__((target("avx2,fma"))) void addScaledAvx2(float* target, const float* source,
                                                       float scale, std::size_t count) {
    const __m256 factor = _mm256_set1_ps(scale);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // The fused multiply-add rounds once, so vector lanes can differ from the scalar tail's
        // two roundings in the last bit.
        _mm256_storeu_ps(target + i, _mm256_fmadd_ps(factor, _mm256_loadu_ps(source + i),
                                                     _mm256_loadu_ps(target + i)));
    }
    for (; i < count; ++i) {
        target[i] += scale * source[i];
    }
}

__attribute__((target("avx2,fma,f16c"))) void toHalfAvx2(const float* source, std::uint16_t* target,
                                                         std::size_t count) {
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        // Eight halves fill 16 bytes; the hardware conversion rounds to nearest.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i),
                         _mm256_cvtps_ph(_mm256_loadu_ps(source + i), _MM_FROUND_TO_NEAREST_INT));
    }
    for (; i < count; ++i) {
        target[i] = Float16::fromFloat(source[i]);
    }
}

// Loads eight halves (16 bytes) with no alignment requirement and widens them to floats; every
// half value is exact as a float.
__attribute__((target("avx2,fma,f16c"))) __m256 loadHalf8(const std::uint16_t* at) {
    return _mm256_cvtph_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

__attribute__((target("avx2,fma,f16c"))) float dotHalfAvx2(const float* a, const std::uint16_t* b,
                                                           std::size_t count) {
    // Two accumulators let consecutive fused multiply-adds run independently; they are added
    // together only once at the end.
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), loadHalf8(b + i), s0);
        s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), loadHalf8(b + i + 8), s1);
    }
    for (; i + 8 <= count; i += 8) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), loadHalf8(b + i), s0);
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, _mm256_add_ps(s0, s1));
    float total =
        lanes[0] + lanes[1] + lanes[2] + lanes[3] + lanes[4] + lanes[5] + lanes[6] + lanes[7];
    for (; i < count; ++i) {
        total += a[i] * Float16::toFloat(b[i]);
    }
    return total;
}

__attribute__((target("avx2,fma,f16c"))) void addScaledHalfAvx2(float* target,
                                                                const std::uint16_t* source,
                                                                float scale, std::size_t count) {
    const __m256 factor = _mm256_set1_ps(scale);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        _mm256_storeu_ps(target + i, _mm256_fmadd_ps(factor, loadHalf8(source + i),
                                                     _mm256_loadu_ps(target + i)));
    }
    for (; i < count; ++i) {
        target[i] += scale * Float16::toFloat(source[i]);
    }
}

// `Chunk` groups of eight scores, over every dimension.
template <std::size_t Chunk>
__attribute__((target("avx2,fma,f16c"))) void scoreChunk(const float* q, const std::uint16_t* keys,
                                                         std::size_t dimensions, std::size_t stride,
                                                         float scale, float* scores) {
    // Chunk·8 consecutive scores stay in registers across every dimension. For each dimension d,
    // the keys for those rows are contiguous at row + 8c, so every load streams.
    __m256 sums[Chunk];
    for (auto& sum : sums) {
        sum = _mm256_setzero_ps();
    }
    for (std::size_t d = 0; d < dimensions; ++d) {
        const __m256 factor = _mm256_set1_ps(q[d]);
        const std::uint16_t* row = keys + d * stride;
        for (std::size_t c = 0; c < Chunk; ++c) {
            sums[c] = _mm256_fmadd_ps(factor, loadHalf8(row + 8 * c), sums[c]);
        }
    }
    for (std::size_t c = 0; c < Chunk; ++c) {
        // The scale is applied once per score after the sum rather than per term.
        _mm256_storeu_ps(scores + 8 * c, _mm256_mul_ps(sums[c], _mm256_set1_ps(scale)));
    }
}

__attribute__((target("avx2,fma,f16c"))) void transposedScoresAvx2(
    const float* q, const std::uint16_t* keys, std::size_t dimensions, std::size_t rows,
    std::size_t stride, float scale, float* scores) {
    std::size_t j = 0;
    // With rows = 45: scores 0–31 come from one four-group chunk, 32–39 from one single-group
    // chunk, and 40–44 from the scalar loop. keys + j selects the column, and stride steps between
    // dimensions.
    for (; j + 32 <= rows; j += 32) {
        scoreChunk<4>(q, keys + j, dimensions, stride, scale, scores + j);
    }
    for (; j + 8 <= rows; j += 8) {
        scoreChunk<1>(q, keys + j, dimensions, stride, scale, scores + j);
    }
    for (; j < rows; ++j) {
        float sum = 0.0f;
        for (std::size_t d = 0; d < dimensions; ++d) {
            sum += q[d] * Float16::toFloat(keys[d * stride + j]);
        }
        scores[j] = scale * sum;
    }
}

// `Chunk` groups of eight dimensions, over every row.
template <std::size_t Chunk>
__attribute__((target("avx2,fma,f16c"))) void sumChunk(const float* weights,
                                                       const std::uint16_t* values,
                                                       std::size_t rows, std::size_t dimensions,
                                                       float* out) {
    // Chunk = 8 holds 64 output dimensions in eight registers while every row's weight is applied
    // to them.
    __m256 sums[Chunk];
    for (auto& sum : sums) {
        sum = _mm256_setzero_ps();
    }
    for (std::size_t j = 0; j < rows; ++j) {
        const __m256 weight = _mm256_set1_ps(weights[j]);
        // The caller passes values + d, so row + 8c addresses dimensions d + 8c of row j.
        const std::uint16_t* row = values + j * dimensions;
        for (std::size_t c = 0; c < Chunk; ++c) {
            sums[c] = _mm256_fmadd_ps(weight, loadHalf8(row + 8 * c), sums[c]);
        }
    }
    for (std::size_t c = 0; c < Chunk; ++c) {
        _mm256_storeu_ps(out + 8 * c, sums[c]);
    }
}

__attribute__((target("avx2,fma,f16c"))) void weightedSumAvx2(const float* weights,
                                                              const std::uint16_t* values,
                                                              std::size_t rows,
                                                              std::size_t dimensions, float* out) {
    std::size_t d = 0;
    // With dimensions = 100: 0–63 come from one eight-group chunk, 64–95 from four single-group
    // chunks, and 96–99 from the scalar loop.
    for (; d + 64 <= dimensions; d += 64) {
        sumChunk<8>(weights, values + d, rows, dimensions, out + d);
    }
    for (; d + 8 <= dimensions; d += 8) {
        sumChunk<1>(weights, values + d, rows, dimensions, out + d);
    }
    for (; d < dimensions; ++d) {
        float sum = 0.0f;
        for (std::size_t j = 0; j < rows; ++j) {
            sum += weights[j] * Float16::toFloat(values[j * dimensions + d]);
        }
        out[d] = sum;
    }
}

}  // namespace

void VectorMath::transposedScores(const float* q, const std::uint16_t* keys, std::size_t dimensions,
                                  std::size_t rows, std::size_t stride, float scale,
                                  float* scores) {
    if (hasAvx2()) {
        transposedScoresAvx2(q, keys, dimensions, rows, stride, scale, scores);
        return;
    }
    // The loop below accumulates with +=, so scores must start at zero. Keeping d as the outer
    // loop reads each key row sequentially.
    std::fill_n(scores, rows, 0.0f);
    for (std::size_t d = 0; d < dimensions; ++d) {
        for (std::size_t j = 0; j < rows; ++j) {
            scores[j] += q[d] * Float16::toFloat(keys[d * stride + j]);
        }
    }
    for (std::size_t j = 0; j < rows; ++j) {
        scores[j] *= scale;
    }
}

void VectorMath::weightedSum(const float* weights, const std::uint16_t* values, std::size_t rows,
                             std::size_t dimensions, float* out) {
    if (hasAvx2()) {
        weightedSumAvx2(weights, values, rows, dimensions, out);
        return;
    }
    // Zeroing is needed because addScaled accumulates. That addScaled call checks hasAvx2 again,
    // finds it false as it is here, and runs its scalar loop.
    std::fill_n(out, dimensions, 0.0f);
    for (std::size_t j = 0; j < rows; ++j) {
        addScaled(out, values + j * dimensions, weights[j], dimensions);
    }
}

void VectorMath::toHalf(const float* source, std::uint16_t* target, std::size_t count) {
    if (hasAvx2()) {
        toHalfAvx2(source, target, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        target[i] = Float16::fromFloat(source[i]);
    }
}

float VectorMath::dot(const float* a, const std::uint16_t* b, std::size_t count) {
    if (hasAvx2()) {
        return dotHalfAvx2(a, b, count);
    }
    float total = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        total += a[i] * Float16::toFloat(b[i]);
    }
    return total;
}

void VectorMath::addScaled(float* target, const std::uint16_t* source, float scale,
                           std::size_t count) {
    if (hasAvx2()) {
        addScaledHalfAvx2(target, source, scale, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        target[i] += scale * Float16::toFloat(source[i]);
    }
}

void VectorMath::addScaled(float* target, const float* source, float scale, std::size_t count) {
    if (hasAvx2()) {
        addScaledAvx2(target, source, scale, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        target[i] += scale * source[i];
    }
}

// No maximum is subtracted here, so the caller's shift decides whether x − shift is small enough
// not to overflow.
float VectorMath::shiftedExp(float* x, std::size_t count, float shift) {
    if (hasAvx2()) {
        return shiftedExpAvx2(x, count, shift, x);
    }
    float total = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        x[i] = std::exp(x[i] - shift);
        total += x[i];
    }
    return total;
}

void VectorMath::softmax(float* x, std::size_t count) {
    if (hasAvx2()) {
        softmaxAvx2(x, count);
        return;
    }
    // count must be at least one, because max_element's result is dereferenced.
    const float top = *std::max_element(x, x + count);
    const float inverse = 1.0f / shiftedExp(x, count, top);
    for (std::size_t i = 0; i < count; ++i) {
        x[i] *= inverse;
    }
}

float VectorMath::expWeights(const float* x, std::size_t count, float* out) {
    // AVX-512 is preferred. Both vector paths write into out, separate from x, and return the sum
    // for the caller to divide by.
    if (hasAvx512()) {
        return expWeightsAvx512(x, count, out);
    }
    if (hasAvx2()) {
        return shiftedExpAvx2(x, count, largestAvx2(x, count), out);
    }
    const float top = *std::max_element(x, x + count);
    float total = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = std::exp(x[i] - top);
        total += out[i];
    }
    return total;
}

void VectorMath::layerNorm(const float* x, std::size_t count, const float* gain, const float* bias,
                           float* out) {
    // normedEight uses masked 256-bit loads and stores, which need AVX-512VL as well as AVX-512F.
    if (hasAvx512Vl()) {
        layerNormAvx512(x, count, gain, bias, out);
        return;
    }
    double sum = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        sum += x[j];
    }
    const double mean = sum / static_cast<double>(count);
    double squares = 0.0;
    for (std::size_t j = 0; j < count; ++j) {
        const double d = x[j] - mean;
        squares += d * d;
    }
    const double scale = 1.0 / std::sqrt(squares / static_cast<double>(count) + 1e-5);
    for (std::size_t j = 0; j < count; ++j) {
        // Narrowing to float before the gain and the bias matches normedEight, so both paths round
        // the same way.
        out[j] = static_cast<float>((x[j] - mean) * scale) * gain[j] + bias[j];
    }
}

void VectorMath::gelu(float* x, std::size_t count) {
    if (hasAvx2()) {
        geluAvx2(x, count);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        x[i] = 0.5f * x[i] * (1.0f + std::erf(x[i] * 0.70710678118654752f));
    }
}

}  // namespace parlo
