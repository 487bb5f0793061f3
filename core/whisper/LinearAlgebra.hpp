#ifndef PARLO_CORE_WHISPER_LINEARALGEBRA_HPP
#define PARLO_CORE_WHISPER_LINEARALGEBRA_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/whisper/ThreadPool.hpp"
#include "core/whisper/WeightMatrix.hpp"
#include "core/whisper/WhisperWeights.hpp"

namespace parlo {

// The numeric steps of the Whisper forward pass on row-major float matrices.
class LinearAlgebra {
  public:
    explicit LinearAlgebra(ThreadPool& pool) : pool_(pool) {}

    // y[m × n] = x[m × k] · Wᵀ + bias, W being n × k in the file's type. Many rows go through
    // OpenBLAS on panels of W expanded to floats; a few rows (decoding one token) go through
    // row-by-row dot products that never expand more than one row of W at a time.
    void linear(const float* x, std::int64_t m, const LinearWeights& w, float* y);
    void linear(const float* x, std::int64_t m, const WeightMatrix& w, std::span<const float> bias,
                float* y);

    // Normalises each of the m rows of n values (epsilon 1e-5), then scales and shifts.
    void layerNorm(const float* x, std::int64_t m, std::int64_t n, const LayerNormWeights& w,
                   float* y);
    // The exact (erf) GELU in place.
    void gelu(float* x, std::size_t count);
    // Softmax of each of m rows of n values in place.
    void softmaxRows(float* x, std::int64_t m, std::int64_t n);

    ThreadPool& pool() { return pool_; }

  private:
    ThreadPool& pool_;
    std::vector<float> panel_;
};

float dotProduct(const float* a, const float* b, std::size_t n);

}  // namespace parlo

#endif
