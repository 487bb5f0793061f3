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

    // y[m × k] = GELU(x · upᵀ + b_up) · downᵀ + b_down, for many rows: the hidden layer is
    // computed a slice of units at a time, so it never exists whole (m × 4k floats).
    void feedForward(const float* x, std::int64_t m, const LinearWeights& up,
                     const LinearWeights& down, float* y);

    // Normalises each of the m rows of n values (epsilon 1e-5), then scales and shifts.
    void layerNorm(const float* x, std::int64_t m, std::int64_t n, const LayerNormWeights& w,
                   float* y);
    // The exact (erf) GELU in place.
    void gelu(float* x, std::size_t count);
    // Softmax of each of m rows of n values in place.
    void softmaxRows(float* x, std::int64_t m, std::int64_t n);

    ThreadPool& pool() { return pool_; }
    // Frees the expanded weight panels and hidden slices of the many-row products (a few MB),
    // for the time until the next one.
    void releaseScratch();

  private:
    ThreadPool& pool_;
    // Expands rows [first, first + rows) and columns [column, column + width) of w to floats.
    void expandPanel(const WeightMatrix& w, std::int64_t first, std::int64_t rows,
                     std::int64_t column, std::int64_t width, std::vector<float>& panel);

    std::vector<float> panel_;
    std::vector<float> downPanel_;
    std::vector<float> hidden_;
};

float dotProduct(const float* a, const float* b, std::size_t n);

}  // namespace parlo

#endif
