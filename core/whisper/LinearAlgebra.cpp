/*
 * Computes the forward pass's products by picking a route for each one. With native arithmetic and
 * fewer than kBlasRows input rows, it takes dot products in the weights' own type. With more rows
 * it tries the kernels' bfloat16 tile product, then their integer panel product, then OpenBLAS on
 * weight panels dequantised to floats. Otherwise it dequantises one row at a time and takes float
 * dot products. Feed-forward layers try the routes in the same order but walk the hidden units a
 * slice at a time: each slice is activated and its share of the down projection is written into y
 * on the first slice and added on later ones. Panels, hidden slices and converted inputs are
 * member buffers reused by every call, so one object must not run two products at once;
 * releaseScratch frees them between uses.
 */
#include "core/whisper/LinearAlgebra.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <cblas.h>
#include <immintrin.h>

#include "core/whisper/Dequantize.hpp"
#include "core/whisper/VectorMath.hpp"

namespace parlo {
namespace {

// The same threshold also gates the tile and integer panel routes and feedForward's
// whole-hidden-layer path.
constexpr std::int64_t kBlasRows = 8;     // from this many input rows on, use OpenBLAS
// Also the width of the hidden-unit slices in the integer and OpenBLAS feed-forward paths.
constexpr std::int64_t kPanelRows = 256;  // rows of W expanded per OpenBLAS call
// Hidden units per slice of a feed-forward layer on the tile unit: each slice's down projection
// adds into y, so wider slices keep those additions fewer, at 6 bytes per unit and row.
constexpr std::int64_t kTileSliceUnits = 512;

// Four independent accumulators over 32 floats per step let consecutive FMAs overlap. Eight-wide
// steps then go into s0, a horizontal sum follows, and a scalar tail finishes. For n = 45 that is
// one 32-step, one 8-step ending at i = 40, and 5 scalar terms. The summation order differs from
// dotPortable, so the two can disagree in the last bits.
__attribute__((target("avx2,fma"))) float dotAvx2(const float* a, const float* b, std::size_t n) {
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    __m256 s2 = _mm256_setzero_ps(), s3 = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
        s1 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8), s1);
        s2 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 16), _mm256_loadu_ps(b + i + 16), s2);
        s3 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i + 24), _mm256_loadu_ps(b + i + 24), s3);
    }
    for (; i + 8 <= n; i += 8) {
        s0 = _mm256_fmadd_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i), s0);
    }
    // Folds the four accumulators into one vector, then the 8 lanes to 4, 2 and 1.
    const __m256 sum = _mm256_add_ps(_mm256_add_ps(s0, s1), _mm256_add_ps(s2, s3));
    __m128 half = _mm_add_ps(_mm256_castps256_ps128(sum), _mm256_extractf128_ps(sum, 1));
    half = _mm_add_ps(half, _mm_movehl_ps(half, half));
    half = _mm_add_ss(half, _mm_shuffle_ps(half, half, 1));
    float total = _mm_cvtss_f32(half);
    for (; i < n; ++i) {
        total += a[i] * b[i];
    }
    return total;
}

// The fallback when the CPU lacks AVX2 or FMA: one sequential sum.
float dotPortable(const float* a, const float* b, std::size_t n) {
    float total = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        total += a[i] * b[i];
    }
    return total;
}

// The function-local static makes the CPU query run once, with initialisation that is thread-safe
// under C++11.
bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

}  // namespace

// The target attribute on dotAvx2 lets it compile without global AVX2 flags; this check keeps it
// from running on CPUs without them.
float dotProduct(const float* a, const float* b, std::size_t n) {
    return hasAvx2() ? dotAvx2(a, b, n) : dotPortable(a, b, n);
}

void LinearAlgebra::linear(const float* x, std::int64_t m, const LinearWeights& w, float* y) {
    linear(x, m, w.weight, w.bias, y);
}

void LinearAlgebra::linear(const float* x, std::int64_t m, const WeightMatrix& w,
                           std::span<const float> bias, float* y) {
    const std::int64_t n = w.rows;
    const std::int64_t k = w.columns;
    const auto columns = static_cast<std::size_t>(k);
    // Few rows in native arithmetic go through the fused path with a single matrix; it adds the
    // bias itself, hence the early return.
    if (nativeRows(m, w)) {
        float* const out[] = {y};
        nativeRows(x, m, std::span(&w, 1), std::span(&bias, 1), out);
        return;
    }
    // Tile route: x is converted to bfloat16 rows once, then every row of W is multiplied against
    // them, with y's row stride equal to n.
    if (m >= kBlasRows && tilePanels(w)) {
        tileRows_.assign(x, static_cast<std::size_t>(m), columns, kernels_, pool_);
        tileProducts(tileRows_, w, 0, y, static_cast<std::size_t>(n), false);
    } else if (m >= kBlasRows && integerPanels(w)) {
        // Integer route: x is quantised into blocks once, and all of its blocks (columns /
        // kQuantBlockValues) enter each product starting at block 0.
        activations_.assign(x, static_cast<std::size_t>(m), columns, kernels_, pool_);
        panelProducts(activations_, w, 0, columns / kQuantBlockValues, y,
                      static_cast<std::size_t>(n), false);
    } else if (m >= kBlasRows) {
        // OpenBLAS route: each pass expands up to 256 rows of W and computes y[:, first, first +
        // rows) = x · panelᵀ, with ldc = n. For n = 1500, passes start at 0, 256, …, 1280, and the
        // last has 220 rows.
        for (std::int64_t first = 0; first < n; first += kPanelRows) {
            const std::int64_t rows = std::min(kPanelRows, n - first);
            expandPanel(w, first, rows, 0, k, panel_);
            cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(m),
                        static_cast<int>(rows), static_cast<int>(k), 1.0f, x, static_cast<int>(k),
                        panel_.data(), static_cast<int>(k), 0.0f, y + first, static_cast<int>(n));
        }
    } else {
        // Row-by-row route, for few rows off the native path or for float32 arithmetic. Each task
        // dequantises a row of W once into its own buffer and dots it with every row of x, so W is
        // read once in total.
        pool_.parallelFor(
            static_cast<std::size_t>(n),
            [&](std::size_t begin, std::size_t end) {
                std::vector<float> row(columns);
                for (std::size_t r = begin; r < end; ++r) {
                    dequantizeValues(w.type, w.row(static_cast<std::int64_t>(r)), columns,
                                     row.data());
                    for (std::int64_t i = 0; i < m; ++i) {
                        y[static_cast<std::size_t>(i * n) + r] =
                            dotProduct(row.data(), x + static_cast<std::size_t>(i * k), columns);
                    }
                }
            },
            16);
    }
    // Every branch above writes plain products, so the bias is added once at the end. An empty
    // bias means none.
    if (!bias.empty()) {
        addBias(y, m, bias);
    }
}

// f32 weights never take this route. q5_0x4 takes it only when the grouped kernel exists.
bool LinearAlgebra::nativeRows(std::int64_t m, const WeightMatrix& w) const {
    return m < kBlasRows && arithmetic_ == Arithmetic::native && w.type != GgmlType::f32 &&
           (w.type != GgmlType::q5_0x4 || kernels_.q5_0Groups != nullptr);
}

void LinearAlgebra::nativeRows(const float* x, std::int64_t m, std::span<const WeightMatrix> w,
                               std::span<const std::span<const float>> bias,
                               std::span<float* const> y) {
    const GgmlType type = w.front().type;
    const auto k = static_cast<std::size_t>(w.front().columns);
    const auto rows = static_cast<std::size_t>(m);
    // Half-precision weights are dotted directly with the float rows of x. Every other type needs
    // x quantised once into activations_.
    const bool quantised = type != GgmlType::f16;
    if (quantised) {
        activations_.assign(x, rows, k, kernels_);
    }
    // Each kernel counts in its own units. For q5_0x4 that is groups, so the block count is
    // divided by kQ5_0GroupBlocks.
    auto kernel = kernels_.q5_0;
    std::size_t blocks = k / kQuantBlockValues;  // the kernel's units: blocks, or groups
    if (type == GgmlType::q8_0) {
        kernel = kernels_.q8_0;
    } else if (type == GgmlType::q5_0x4) {
        kernel = kernels_.q5_0Groups;
        blocks /= kQ5_0GroupBlocks;
    }
    // The rows of all matrices form one flat index range, so the pool splits the work across
    // matrices as if they were one.
    std::size_t total = 0;
    for (const auto& matrix : w) {
        total += static_cast<std::size_t>(matrix.rows);
    }
    pool_.parallelFor(
        total,
        [&](std::size_t begin, std::size_t end) {
            // Index `begin` onwards, matrix by matrix: the rows' loop is the hot one.
            std::size_t which = 0, offset = 0;  // the matrix holding `index`, its first index
            // Matrices that end before `index` are skipped. With three matrices of 512 rows and
            // begin = 700, the first is skipped (offset becomes 512) and the second is taken from
            // row 188. The for's ++which also runs on `continue`.
            for (std::size_t index = begin; index < end; ++which) {
                const WeightMatrix& matrix = w[which];
                const auto n = static_cast<std::size_t>(matrix.rows);
                if (index - offset >= n) {
                    offset += n;
                    continue;
                }
                // Stops at the end of this task's range or of this matrix, whichever comes first.
                const std::size_t stop = std::min(end, offset + n);
                const std::size_t rowBytes = matrix.rowBytes();
                const std::span<const float> shifts = bias[which];
                float* const out = y[which];
                for (; index < stop; ++index) {
                    const std::size_t r = index - offset;
                    const std::byte* row = matrix.data.data() + r * rowBytes;
                    const float shift = shifts.empty() ? 0.0f : shifts[r];
                    // Output rows are n values apart, n being this matrix's row count, so each
                    // y[which] must hold m × n floats.
                    for (std::size_t i = 0; i < rows; ++i) {
                        out[i * n + r] =
                            shift + (quantised ? kernel(row, activations_.row(i), blocks)
                                               : kernels_.f16(row, x + i * k, k));
                    }
                }
                // Moves the offset past this matrix. The loop then either takes the next matrix or
                // exits because index has reached end.
                offset += n;
            }
        },
        16);
}

void LinearAlgebra::linear(const float* x, std::int64_t m,
                           std::span<const Projection> projections) {
    const WeightMatrix& first = projections.front().weights.weight;
    // Fusing needs every projection on the native few-row path with the first one's type and
    // width, because nativeRows picks its kernel and k from the front matrix alone.
    bool fused = nativeRows(m, first);
    for (const auto& p : projections) {
        fused = fused && p.weights.weight.type == first.type &&
                p.weights.weight.columns == first.columns;
    }
    if (!fused) {
        for (const auto& p : projections) {
            linear(x, m, p.weights, p.y);
        }
        return;
    }
    std::vector<WeightMatrix> matrices;
    std::vector<std::span<const float>> biases;
    std::vector<float*> outputs;
    for (const auto& p : projections) {
        matrices.push_back(p.weights.weight);
        biases.emplace_back(p.weights.bias);
        outputs.push_back(p.y);
    }
    nativeRows(x, m, matrices, biases, outputs);
}

void LinearAlgebra::product(const ActivationBlocks& x, const WeightMatrix& w, float* y,
                            std::size_t ldy) {
    // All of x's blocks from block 0, overwriting y.
    panelProducts(x, w, 0, x.blocksPerRow(), y, ldy, false);
}

void LinearAlgebra::product(const BFloat16Rows& x, const WeightMatrix& w, float* y,
                            std::size_t ldy) {
    tileProducts(x, w, 0, y, ldy, false);
}

// Unlike tilePanels, this does not require the width to be a whole number of blocks.
bool LinearAlgebra::integerPanels(const WeightMatrix& w) const {
    return arithmetic_ == Arithmetic::native && kernels_.panelProduct != nullptr &&
           (w.type == GgmlType::q8_0 || w.type == GgmlType::q5_0 || w.type == GgmlType::q5_0x4);
}

bool LinearAlgebra::tilePanels(const WeightMatrix& w) const {
    return arithmetic_ == Arithmetic::native && kernels_.tileProduct != nullptr &&
           w.columns % kQuantBlockValues == 0 &&
           (w.type == GgmlType::q8_0 || w.type == GgmlType::q5_0 || w.type == GgmlType::q5_0x4 ||
            w.type == GgmlType::f16);
}

void LinearAlgebra::tileProducts(const BFloat16Rows& x, const WeightMatrix& w,
                                 std::size_t firstBlock, float* y, std::size_t ldy,
                                 bool accumulate) {
    // Panels are DotKernels::kPanelRows rows of W, rounded up.
    const auto panels =
        static_cast<std::size_t>((w.rows + DotKernels::kPanelRows - 1) / DotKernels::kPanelRows);
    // Up to eight panels per call share each stripe of x, in as many calls as keep every thread
    // busy to the end.
    const std::size_t threads = pool_.size();
    // Rounds the number of calls up to a multiple of the thread count, with one call per eight
    // panels as the minimum, and never more calls than panels. With 8 threads and 96 panels: (96 +
    // 7) / 8 = 12, rounded up to 16, so 16 calls of 6 panels. With 3 panels: 3 calls of 1.
    const std::size_t calls = std::max<std::size_t>(
        1, std::min(panels, ((panels + 7) / 8 + threads - 1) / threads * threads));
    const std::size_t perCall = (panels + calls - 1) / calls;
    // The call count is recomputed from perCall because rounding perCall up can leave fewer calls
    // than planned.
    pool_.parallelFor((panels + perCall - 1) / perCall, [&](std::size_t begin, std::size_t end) {
        // Scratch belongs to each task and is reused by all of its calls.
        std::vector<std::byte> scratch;
        for (std::size_t call = begin; call < end; ++call) {
            const auto first = static_cast<std::int64_t>(call * perCall) * DotKernels::kPanelRows;
            kernels_.tileProduct(x, w, firstBlock, perCall, first, scratch,
                                 y + static_cast<std::size_t>(first), ldy, accumulate);
        }
    });
}

// As integerFeedForward, in bfloat16 on the tile unit.
void LinearAlgebra::tileFeedForward(const float* x, std::int64_t m, const LinearWeights& up,
                                    const LinearWeights& down, float* y) {
    const std::int64_t k = up.weight.columns;
    const std::int64_t units = up.weight.rows;
    const auto rows = static_cast<std::size_t>(m);
    // x becomes bfloat16 once. Only one slice of hidden units exists at a time.
    tileRows_.assign(x, rows, static_cast<std::size_t>(k), kernels_, pool_);
    hidden_.resize(rows * static_cast<std::size_t>(std::min(units, kTileSliceUnits)));
    for (std::int64_t first = 0; first < units; first += kTileSliceUnits) {
        const std::int64_t width = std::min(kTileSliceUnits, units - first);
        const auto columns = static_cast<std::size_t>(width);
        // Rows [first, first + width) of up give the slice's hidden values: m rows with a stride
        // of width.
        tileProducts(tileRows_, up.weight.rowRange(first, width), 0, hidden_.data(), columns,
                     false);
        activateHidden(m, up, first, width);
        hiddenTileRows_.assign(hidden_.data(), rows, columns, kernels_, pool_);
        // The slice's units are columns first… of down, so its blocks start at first /
        // kQuantBlockValues. y is overwritten on the first slice and added to on later ones.
        tileProducts(hiddenTileRows_, down.weight,
                     static_cast<std::size_t>(first) / kQuantBlockValues, y,
                     static_cast<std::size_t>(k), first != 0);
    }
    // Up's bias was added per slice in activateHidden. Down's bias is added once, after the last
    // slice.
    addBias(y, m, down.bias);
}

void LinearAlgebra::panelProducts(const ActivationBlocks& x, const WeightMatrix& w,
                                  std::size_t firstBlock, std::size_t blocks, float* y,
                                  std::size_t ldy, bool accumulate) {
    const auto panels =
        static_cast<std::size_t>((w.rows + DotKernels::kPanelRows - 1) / DotKernels::kPanelRows);
    // Panels are independent, each writing its own columns of y from `first`, so they split across
    // threads with no shared output.
    pool_.parallelFor(panels, [&](std::size_t begin, std::size_t end) {
        std::vector<std::byte> scratch;
        for (std::size_t p = begin; p < end; ++p) {
            const auto first = static_cast<std::int64_t>(p) * DotKernels::kPanelRows;
            kernels_.panelProduct(x, w, firstBlock, blocks, first, scratch,
                                  y + static_cast<std::size_t>(first), ldy, accumulate);
        }
    });
}

// As feedForward, with the hidden slices quantised in turn for the down projection, whose sums
// over the slices' blocks simply add up.
void LinearAlgebra::integerFeedForward(const float* x, std::int64_t m, const LinearWeights& up,
                                       const LinearWeights& down, float* y) {
    const std::int64_t k = up.weight.columns;
    const std::int64_t units = up.weight.rows;
    const auto rows = static_cast<std::size_t>(m);
    activations_.assign(x, rows, static_cast<std::size_t>(k), kernels_, pool_);
    // Slices here are kPanelRows units wide.
    hidden_.resize(rows * static_cast<std::size_t>(std::min(units, kPanelRows)));
    for (std::int64_t first = 0; first < units; first += kPanelRows) {
        const std::int64_t width = std::min(kPanelRows, units - first);
        const auto columns = static_cast<std::size_t>(width);
        panelProducts(activations_, up.weight.rowRange(first, width), 0,
                      static_cast<std::size_t>(k) / kQuantBlockValues, hidden_.data(), columns,
                      false);
        activateHidden(m, up, first, width);
        // Each activated slice is quantised again, because the down projection's integer product
        // needs quantised input.
        hiddenBlocks_.assign(hidden_.data(), rows, columns, kernels_, pool_);
        panelProducts(hiddenBlocks_, down.weight,
                      static_cast<std::size_t>(first) / kQuantBlockValues,
                      columns / kQuantBlockValues, y, static_cast<std::size_t>(k), first != 0);
    }
    addBias(y, m, down.bias);
}

void LinearAlgebra::expandPanel(const WeightMatrix& w, std::int64_t first, std::int64_t rows,
                                std::int64_t column, std::int64_t width,
                                std::vector<float>& panel) {
    const auto traits = traitsOf(w.type);
    // Byte offset of `column` within a row. It is exact only when column is a multiple of
    // valuesPerBlock, as in feedForward, where it is a multiple of 256.
    const std::size_t skip =
        static_cast<std::size_t>(column) / traits.valuesPerBlock * traits.bytesPerBlock;
    const auto count = static_cast<std::size_t>(width);
    // Row-major rows × width, so the panel serves as BLAS's transposed operand with leading
    // dimension width.
    panel.resize(static_cast<std::size_t>(rows) * count);
    pool_.parallelFor(
        static_cast<std::size_t>(rows),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                dequantizeValues(w.type, w.row(first + static_cast<std::int64_t>(r)) + skip, count,
                                 panel.data() + r * count);
            }
        },
        8);
}

void LinearAlgebra::feedForward(const float* x, std::int64_t m, const LinearWeights& up,
                                const LinearWeights& down, float* y) {
    const std::int64_t k = up.weight.columns;
    const std::int64_t units = up.weight.rows;
    // Few rows: the whole hidden layer is m × units floats, small enough to build at once. GELU
    // follows linear, which has already added up's bias.
    if (m < kBlasRows) {
        hidden_.resize(static_cast<std::size_t>(m * units));
        linear(x, m, up, hidden_.data());
        gelu(hidden_.data(), hidden_.size());
        linear(hidden_.data(), m, down, y);
        return;
    }
    // The tile and integer routes are taken only when both matrices qualify, since the slices feed
    // one into the other.
    if (tilePanels(up.weight) && tilePanels(down.weight)) {
        tileFeedForward(x, m, up, down, y);
        return;
    }
    if (integerPanels(up.weight) && integerPanels(down.weight)) {
        integerFeedForward(x, m, up, down, y);
        return;
    }
    hidden_.resize(static_cast<std::size_t>(m * std::min(units, kPanelRows)));
    for (std::int64_t first = 0; first < units; first += kPanelRows) {
        const std::int64_t width = std::min(kPanelRows, units - first);
        expandPanel(up.weight, first, width, 0, k, panel_);
        // hidden (m × width) = x · (rows first… of up)ᵀ.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(m),
                    static_cast<int>(width), static_cast<int>(k), 1.0f, x, static_cast<int>(k),
                    panel_.data(), static_cast<int>(k), 0.0f, hidden_.data(),
                    static_cast<int>(width));
        activateHidden(m, up, first, width);
        // The matching columns of the down projection: `width` values of each of its k rows.
        expandPanel(down.weight, 0, k, first, width, downPanel_);
        // beta 0 overwrites y on the first slice; beta 1 adds each later slice's contribution.
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(m),
                    static_cast<int>(k), static_cast<int>(width), 1.0f, hidden_.data(),
                    static_cast<int>(width), downPanel_.data(), static_cast<int>(width),
                    first == 0 ? 0.0f : 1.0f, y, static_cast<int>(k));
    }
    addBias(y, m, down.bias);
}

void LinearAlgebra::activateHidden(std::int64_t m, const LinearWeights& up, std::int64_t first,
                                   std::int64_t width) {
    const auto columns = static_cast<std::size_t>(width);
    // Up's bias must hold at least first + width values: subspan is taken without a check.
    const std::span<const float> bias =
        std::span(up.bias).subspan(static_cast<std::size_t>(first), columns);
    pool_.parallelFor(
        static_cast<std::size_t>(m),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                float* row = hidden_.data() + r * columns;
                for (std::size_t j = 0; j < columns; ++j) {
                    // The bias goes in before GELU because the nonlinearity applies to the biased
                    // sum.
                    row[j] += bias[j];
                }
                VectorMath::gelu(row, columns);
            }
        },
        16);
}

// y must be m packed rows of bias.size() values. An empty bias leaves y unchanged.
void LinearAlgebra::addBias(float* y, std::int64_t m, std::span<const float> bias) {
    const std::size_t n = bias.size();
    for (std::size_t i = 0; i < static_cast<std::size_t>(m); ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            y[i * n + j] += bias[j];
        }
    }
}

void LinearAlgebra::layerNorm(const float* x, std::int64_t m, std::int64_t n,
                              const LayerNormWeights& w, float* y) {
    // Rows are normalised independently, so they split freely across threads.
    pool_.parallelFor(
        static_cast<std::size_t>(m),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                VectorMath::layerNorm(x + r * static_cast<std::size_t>(n),
                                      static_cast<std::size_t>(n), w.gain.data(), w.bias.data(),
                                      y + r * static_cast<std::size_t>(n));
            }
        },
        16);
}

void LinearAlgebra::gelu(float* x, std::size_t count) {
    // Parts of whole groups of eight, so that every value but a last few takes the vector path
    // whatever the number of threads or the size of the caller's blocks.
    pool_.parallelFor((count + 7) / 8,
                      [&](std::size_t begin, std::size_t end) {
                          // Element range [8·begin, 8·end), clipped to count. With count = 20
                          // there are 3 groups, and a part with begin = 1, end = 3 covers 12
                          // values from x + 8.
                          VectorMath::gelu(x + 8 * begin, std::min(count, 8 * end) - 8 * begin);
                      },
                      512);
}

void LinearAlgebra::releaseScratch() {
    // Assigning {} would only clear them (the initializer-list overload); swapping frees them.
    std::vector<float>().swap(panel_);
    std::vector<float>().swap(downPanel_);
    std::vector<float>().swap(hidden_);
    activations_ = {};
    hiddenBlocks_ = {};
    tileRows_ = {};
    hiddenTileRows_ = {};
}

void LinearAlgebra::softmaxRows(float* x, std::int64_t m, std::int64_t n) {
    // Each row's softmax is independent of the others.
    pool_.parallelFor(
        static_cast<std::size_t>(m),
        [&](std::size_t begin, std::size_t end) {
            for (std::size_t r = begin; r < end; ++r) {
                VectorMath::softmax(x + r * static_cast<std::size_t>(n),
                                    static_cast<std::size_t>(n));
            }
        },
        4);
}

}  // namespace parlo
