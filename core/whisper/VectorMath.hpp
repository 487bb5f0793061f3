#ifndef PARLO_CORE_WHISPER_VECTORMATH_HPP
#define PARLO_CORE_WHISPER_VECTORMATH_HPP

#include <cstddef>
#include <cstdint>
#include <vector>

namespace parlo {

// Element-wise functions of the forward pass, eight at a time where the processor allows.
class VectorMath {
  public:
    // x[i] = exp(x[i] - shift); returns the sum of the results. Relative error about 1e-7.
    static float shiftedExp(float* x, std::size_t count, float shift);
    // x = softmax(x): exp(x[i] - max) / sum.
    static void softmax(float* x, std::size_t count);
    // out[i] = exp(x[i] - max), softmax before the division; returns the sum.
    static float expWeights(const float* x, std::size_t count, float* out);
    // out = (x − mean) / √(variance + 1e-5) · gain + bias over `count` values, the mean and
    // the variance summed in doubles.
    static void layerNorm(const float* x, std::size_t count, const float* gain, const float* bias,
                          float* out);
    // The exact GELU, x · (1 + erf(x / √2)) / 2, with erf to within 1.5e-7.
    static void gelu(float* x, std::size_t count);
    // target[i] += scale · source[i].
    static void addScaled(float* target, const float* source, float scale, std::size_t count);

    // The same over half-precision values (the decoder's cache of the encoded audio).
    static void toHalf(const float* source, std::uint16_t* target, std::size_t count);
    static float dot(const float* a, const std::uint16_t* b, std::size_t count);
    static void addScaled(float* target, const std::uint16_t* source, float scale,
                          std::size_t count);

    // One head's attention of one query over half-precision keys and values, laid out so that
    // both stream: scores[j] = scale · Σ_d q[d] · keys[d · stride + j] for j < rows (the keys
    // transposed, a row of `stride` per dimension), then out[d] = Σ_j weights[j] ·
    // values[j · dimensions + d] (the values of one head contiguous).
    static void transposedScores(const float* q, const std::uint16_t* keys, std::size_t dimensions,
                                 std::size_t rows, std::size_t stride, float scale, float* scores);
    static void weightedSum(const float* weights, const std::uint16_t* values, std::size_t rows,
                            std::size_t dimensions, float* out);

    // The same over 8-bit keys and values stored in pairs, so that one 16-bit multiply-add takes
    // two of them: key dimensions 2p and 2p + 1 of row j at keys[(p · keyStride + j) · 2 + 0/1]
    // (keyStride ≥ rows, a multiple of 16; dimensions rounded up to even), and value rows 2s and
    // 2s + 1 of dimension d at values[(s · valueStride + d) · 2 + 0/1] (valueStride ≥ dimensions,
    // a multiple of 16; rows rounded up to even). Padding may hold anything: it meets only zeros.
    // scores[j] = scale · keyScales[j] · Σ_d q[d] · key(d, j) for j < rows, and out[d] = Σ_j
    // weights[j] · value(j, d) (the values' scales already in the weights). The query and the
    // weights are rounded to 16 bits on the way (a relative error of about 2e-5).
    // The instruction sets these two run on: the processor's best unless a test names another.
    enum class PairedKernels { portable, avx2, avx512Vnni };
    static const std::vector<PairedKernels>& supportedPairedKernels();
    static void pairedScores(const float* q, const std::int8_t* keys, const float* keyScales,
                             std::size_t dimensions, std::size_t rows, std::size_t keyStride,
                             float scale, float* scores,
                             PairedKernels kernels = supportedPairedKernels().back());
    static void pairedWeightedSum(const float* weights, const std::int8_t* values, std::size_t rows,
                                  std::size_t dimensions, std::size_t valueStride, float* out,
                                  PairedKernels kernels = supportedPairedKernels().back());
};

}  // namespace parlo

#endif
