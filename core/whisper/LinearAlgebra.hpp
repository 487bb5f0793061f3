#ifndef PARLO_CORE_WHISPER_LINEARALGEBRA_HPP
#define PARLO_CORE_WHISPER_LINEARALGEBRA_HPP

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/whisper/ActivationBlocks.hpp"
#include "core/whisper/BFloat16Rows.hpp"
#include "core/whisper/DotKernels.hpp"
#include "core/whisper/ThreadPool.hpp"
#include "core/whisper/WeightMatrix.hpp"
#include "core/whisper/WhisperWeights.hpp"

namespace parlo {

// The numeric steps of the Whisper forward pass on row-major float matrices.
class LinearAlgebra {
  public:
    // How a product with a weight matrix is computed.
    enum class Arithmetic {
        // In the weights' own type where that is faster: q8_0 and q5_0 weights meet activations
        // quantised to 8 bits per block (see ActivationBlocks), half-precision weights are widened
        // in registers.
        native,
        // Every weight expanded to a 32-bit float first: the reference the other is checked
        // against.
        float32,
    };

    explicit LinearAlgebra(ThreadPool& pool, Arithmetic arithmetic = Arithmetic::native,
                           const DotKernels& kernels = DotKernels::best())
        : pool_(pool), arithmetic_(arithmetic), kernels_(kernels) {}

    // y[m × n] = x[m × k] · Wᵀ + bias, W being n × k in the file's type. Many rows go through
    // OpenBLAS on panels of W expanded to floats; a few rows (decoding one token) go through
    // row-by-row dot products that read each row of W once.
    void linear(const float* x, std::int64_t m, const LinearWeights& w, float* y);
    void linear(const float* x, std::int64_t m, const WeightMatrix& w, std::span<const float> bias,
                float* y);

    // Several products of the same x at once (a layer's queries, keys and values): for a few rows
    // in the weights' own type, x is quantised once and every matrix's rows are shared among the
    // threads in one loop.
    struct Projection {
        const LinearWeights& weights;
        float* y;
    };
    void linear(const float* x, std::int64_t m, std::span<const Projection> projections);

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

    // y[i · ldy + j] = row i of x times row j of w, q8_0 or q5_0 weights: the kernels' integer
    // panel product, which must exist (see DotKernels).
    void product(const ActivationBlocks& x, const WeightMatrix& w, float* y, std::size_t ldy);
    // The same in bfloat16 on the kernels' tile product, which must exist, for w of any type.
    void product(const BFloat16Rows& x, const WeightMatrix& w, float* y, std::size_t ldy);
    // Whether the encoder's attention runs in integers for a model whose matrices are w's type.
    bool integerAttention(const WeightMatrix& w) const { return integerPanels(w); }
    // Whether it runs on the tile unit (the first choice).
    bool tileAttention(const WeightMatrix& w) const { return tilePanels(w); }

    Arithmetic arithmetic() const { return arithmetic_; }
    ThreadPool& pool() const { return pool_; }
    const DotKernels& kernels() const { return kernels_; }
    // Frees the expanded weight panels and hidden slices of the many-row products (a few MB),
    // for the time until the next one.
    void releaseScratch();

  private:
    ThreadPool& pool_;
    const Arithmetic arithmetic_;
    const DotKernels& kernels_;
    // Whether few-row products with w go through the kernels' dot products.
    bool nativeRows(std::int64_t m, const WeightMatrix& w) const;
    // Those products, biases included, for matrices of one type and width.
    void nativeRows(const float* x, std::int64_t m, std::span<const WeightMatrix> w,
                    std::span<const std::span<const float>> bias, std::span<float* const> y);
    // Whether many-row products with w go through the kernels' integer panel product.
    bool integerPanels(const WeightMatrix& w) const;
    // Whether many-row products with w go through the kernels' tile product (first choice).
    bool tilePanels(const WeightMatrix& w) const;
    // y (+)= x · W[:, blocks from firstBlock]ᵀ on the tile unit, groups of panels of W shared
    // among the threads.
    void tileProducts(const BFloat16Rows& x, const WeightMatrix& w, std::size_t firstBlock,
                      float* y, std::size_t ldy, bool accumulate);
    void tileFeedForward(const float* x, std::int64_t m, const LinearWeights& up,
                         const LinearWeights& down, float* y);
    // y (+)= x · W[:, blocks from firstBlock]ᵀ, the panels of W shared among the threads.
    void panelProducts(const ActivationBlocks& x, const WeightMatrix& w, std::size_t firstBlock,
                       std::size_t blocks, float* y, std::size_t ldy, bool accumulate);
    void integerFeedForward(const float* x, std::int64_t m, const LinearWeights& up,
                            const LinearWeights& down, float* y);
    // The hidden slice of units [first, first + width) of a feed-forward layer (m rows of width
    // values in hidden_): plus up's bias, then GELU.
    void activateHidden(std::int64_t m, const LinearWeights& up, std::int64_t first,
                        std::int64_t width);
    // y[i · n + j] += bias[j] for m rows of n = bias.size() values.
    static void addBias(float* y, std::int64_t m, std::span<const float> bias);
    // Expands rows [first, first + rows) and columns [column, column + width) of w to floats.
    void expandPanel(const WeightMatrix& w, std::int64_t first, std::int64_t rows,
                     std::int64_t column, std::int64_t width, std::vector<float>& panel);

    std::vector<float> panel_;
    std::vector<float> downPanel_;
    std::vector<float> hidden_;
    ActivationBlocks activations_;
    ActivationBlocks hiddenBlocks_;
    BFloat16Rows tileRows_;
    BFloat16Rows hiddenTileRows_;
};

float dotProduct(const float* a, const float* b, std::size_t n);

}  // namespace parlo

#endif
