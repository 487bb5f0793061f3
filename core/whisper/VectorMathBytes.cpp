#include <algorithm>

// GCC 12's AVX-512 conversions start from _mm512_undefined_*, which it then reports as maybe
// uninitialised or uninitialised once inlined (GCC bug 105593, fixed in later releases).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "core/whisper/VectorMath.hpp"

// VectorMath's attention over 8-bit keys and values: sixteen bytes widened per instruction on
// AVX-512, eight on AVX2. Widening, not memory, sets the pace of these loops.
namespace parlo {
namespace {

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

bool hasAvx512() {
    static const bool supported = hasAvx2() && __builtin_cpu_supports("avx512f");
    return supported;
}

__attribute__((target("avx512f"))) __m512 loadBytes16(const std::int8_t* at) {
    return _mm512_cvtepi32_ps(
        _mm512_cvtepi8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at))));
}

// Scores of 64 keys from `keys`, over every dimension.
__attribute__((target("avx512f"))) void scoreChunk64(const float* q, const std::int8_t* keys,
                                                     const float* keyScales, std::size_t dimensions,
                                                     std::size_t rows, float scale, float* scores) {
    __m512 sums[4];
    for (auto& sum : sums) {
        sum = _mm512_setzero_ps();
    }
    for (std::size_t d = 0; d < dimensions; ++d) {
        const __m512 factor = _mm512_set1_ps(q[d]);
        const std::int8_t* row = keys + d * rows;
        for (std::size_t c = 0; c < 4; ++c) {
            sums[c] = _mm512_fmadd_ps(factor, loadBytes16(row + 16 * c), sums[c]);
        }
    }
    const __m512 factor = _mm512_set1_ps(scale);
    for (std::size_t c = 0; c < 4; ++c) {
        const __m512 scales = _mm512_mul_ps(_mm512_loadu_ps(keyScales + 16 * c), factor);
        _mm512_storeu_ps(scores + 16 * c, _mm512_mul_ps(sums[c], scales));
    }
}

// 64 dimensions from `values`, over every row, two rows at a time in separate sums.
__attribute__((target("avx512f"))) void sumChunk64(const float* weights, const std::int8_t* values,
                                                   std::size_t rows, std::size_t dimensions,
                                                   float* out) {
    __m512 even[4], odd[4];
    for (std::size_t c = 0; c < 4; ++c) {
        even[c] = _mm512_setzero_ps();
        odd[c] = _mm512_setzero_ps();
    }
    std::size_t j = 0;
    for (; j + 2 <= rows; j += 2) {
        const __m512 first = _mm512_set1_ps(weights[j]);
        const __m512 second = _mm512_set1_ps(weights[j + 1]);
        const std::int8_t* row = values + j * dimensions;
        for (std::size_t c = 0; c < 4; ++c) {
            even[c] = _mm512_fmadd_ps(first, loadBytes16(row + 16 * c), even[c]);
            odd[c] = _mm512_fmadd_ps(second, loadBytes16(row + dimensions + 16 * c), odd[c]);
        }
    }
    if (j < rows) {
        const __m512 weight = _mm512_set1_ps(weights[j]);
        for (std::size_t c = 0; c < 4; ++c) {
            even[c] =
                _mm512_fmadd_ps(weight, loadBytes16(values + j * dimensions + 16 * c), even[c]);
        }
    }
    for (std::size_t c = 0; c < 4; ++c) {
        _mm512_storeu_ps(out + 16 * c, _mm512_add_ps(even[c], odd[c]));
    }
}

__attribute__((target("avx2,fma"))) __m256 loadBytes8(const std::int8_t* at) {
    return _mm256_cvtepi32_ps(
        _mm256_cvtepi8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))));
}

// `Chunk` groups of eight scores from `keys`, over every dimension.
template <std::size_t Chunk>
__attribute__((target("avx2,fma"))) void scoreChunk(const float* q, const std::int8_t* keys,
                                                    const float* keyScales, std::size_t dimensions,
                                                    std::size_t rows, float scale, float* scores) {
    __m256 sums[Chunk];
    for (auto& sum : sums) {
        sum = _mm256_setzero_ps();
    }
    for (std::size_t d = 0; d < dimensions; ++d) {
        const __m256 factor = _mm256_set1_ps(q[d]);
        const std::int8_t* row = keys + d * rows;
        for (std::size_t c = 0; c < Chunk; ++c) {
            sums[c] = _mm256_fmadd_ps(factor, loadBytes8(row + 8 * c), sums[c]);
        }
    }
    const __m256 factor = _mm256_set1_ps(scale);
    for (std::size_t c = 0; c < Chunk; ++c) {
        const __m256 scales = _mm256_mul_ps(_mm256_loadu_ps(keyScales + 8 * c), factor);
        _mm256_storeu_ps(scores + 8 * c, _mm256_mul_ps(sums[c], scales));
    }
}

__attribute__((target("avx2,fma"))) void transposedScoresAvx2(
    const float* q, const std::int8_t* keys, const float* keyScales, std::size_t dimensions,
    std::size_t rows, float scale, float* scores) {
    std::size_t j = 0;
    if (hasAvx512()) {
        for (; j + 64 <= rows; j += 64) {
            scoreChunk64(q, keys + j, keyScales + j, dimensions, rows, scale, scores + j);
        }
    }
    for (; j + 32 <= rows; j += 32) {
        scoreChunk<4>(q, keys + j, keyScales + j, dimensions, rows, scale, scores + j);
    }
    for (; j + 8 <= rows; j += 8) {
        scoreChunk<1>(q, keys + j, keyScales + j, dimensions, rows, scale, scores + j);
    }
    for (; j < rows; ++j) {
        float sum = 0.0f;
        for (std::size_t d = 0; d < dimensions; ++d) {
            sum += q[d] * static_cast<float>(keys[d * rows + j]);
        }
        scores[j] = scale * keyScales[j] * sum;
    }
}

// `Chunk` groups of eight dimensions, over every row.
template <std::size_t Chunk>
__attribute__((target("avx2,fma"))) void sumChunk(const float* weights, const std::int8_t* values,
                                                  std::size_t rows, std::size_t dimensions,
                                                  float* out) {
    __m256 sums[Chunk];
    for (auto& sum : sums) {
        sum = _mm256_setzero_ps();
    }
    for (std::size_t j = 0; j < rows; ++j) {
        const __m256 weight = _mm256_set1_ps(weights[j]);
        const std::int8_t* row = values + j * dimensions;
        for (std::size_t c = 0; c < Chunk; ++c) {
            sums[c] = _mm256_fmadd_ps(weight, loadBytes8(row + 8 * c), sums[c]);
        }
    }
    for (std::size_t c = 0; c < Chunk; ++c) {
        _mm256_storeu_ps(out + 8 * c, sums[c]);
    }
}

__attribute__((target("avx2,fma"))) void weightedSumAvx2(const float* weights,
                                                         const std::int8_t* values,
                                                         std::size_t rows, std::size_t dimensions,
                                                         float* out) {
    std::size_t d = 0;
    for (; d + 64 <= dimensions; d += 64) {
        if (hasAvx512()) {
            sumChunk64(weights, values + d, rows, dimensions, out + d);
        } else {
            sumChunk<8>(weights, values + d, rows, dimensions, out + d);
        }
    }
    for (; d + 8 <= dimensions; d += 8) {
        sumChunk<1>(weights, values + d, rows, dimensions, out + d);
    }
    for (; d < dimensions; ++d) {
        float sum = 0.0f;
        for (std::size_t j = 0; j < rows; ++j) {
            sum += weights[j] * static_cast<float>(values[j * dimensions + d]);
        }
        out[d] = sum;
    }
}

}  // namespace

void VectorMath::transposedScores(const float* q, const std::int8_t* keys, const float* keyScales,
                                  std::size_t dimensions, std::size_t rows, float scale,
                                  float* scores) {
    if (hasAvx2()) {
        transposedScoresAvx2(q, keys, keyScales, dimensions, rows, scale, scores);
        return;
    }
    std::fill_n(scores, rows, 0.0f);
    for (std::size_t d = 0; d < dimensions; ++d) {
        for (std::size_t j = 0; j < rows; ++j) {
            scores[j] += q[d] * static_cast<float>(keys[d * rows + j]);
        }
    }
    for (std::size_t j = 0; j < rows; ++j) {
        scores[j] *= scale * keyScales[j];
    }
}

void VectorMath::weightedSum(const float* weights, const std::int8_t* values, std::size_t rows,
                             std::size_t dimensions, float* out) {
    if (hasAvx2()) {
        weightedSumAvx2(weights, values, rows, dimensions, out);
        return;
    }
    std::fill_n(out, dimensions, 0.0f);
    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t d = 0; d < dimensions; ++d) {
            out[d] += weights[j] * static_cast<float>(values[j * dimensions + d]);
        }
    }
}

}  // namespace parlo
