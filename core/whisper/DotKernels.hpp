#ifndef PARLO_CORE_WHISPER_DOTKERNELS_HPP
#define PARLO_CORE_WHISPER_DOTKERNELS_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/whisper/ActivationBlocks.hpp"
#include "core/whisper/BFloat16Rows.hpp"
#include "core/whisper/WeightMatrix.hpp"

namespace parlo {

// Dot products of one stored weight row with one row of activations, for one level of processor
// features. The quantised kernels multiply 8-bit activations by the weights' own integers,
// accumulate in 32 bits and scale per block; the half-precision kernel widens to floats.
// Every set gives the same integer sums; only the order of the float additions differs.
struct DotKernels {
    std::string_view name;
    // One block of 32 activations: bytes, scale, the offsets of its groups of four and their sum
    // (see ActivationBlocks). Every set gives the same results.
    void (*quantize)(const float* in, std::int8_t* out, float& scale, std::int32_t* offsets,
                     std::int32_t& sum);
    // `blocks` whole q8_0 or q5_0 blocks of `weights` with the same blocks of `x`.
    float (*q8_0)(const std::byte* weights, const ActivationRow& x, std::size_t blocks);
    float (*q5_0)(const std::byte* weights, const ActivationRow& x, std::size_t blocks);
    // `count` half-precision weights with `count` floats.
    float (*f16)(const std::byte* weights, const float* x, std::size_t count);
    // Many rows at once: y[i · ldy + j - firstRow] (+)= row i of x times row j of w (q8_0 or q5_0)
    // over w's `blocks` blocks from `firstBlock` (x holds just those), for the kPanelRows rows j
    // from `firstRow` (those that exist), every row of x. Null where the set has none: OpenBLAS on
    // expanded weights is then as fast. `scratch` is the caller's, reused between calls.
    void (*panelProduct)(const ActivationBlocks& x, const WeightMatrix& w, std::size_t firstBlock,
                         std::size_t blocks, std::int64_t firstRow, std::vector<std::byte>& scratch,
                         float* y, std::size_t ldy, bool accumulate);
    static constexpr std::int64_t kPanelRows = 32;
    // `blocks` blocks of 32 floats to bfloat16, rounded to nearest even, block b at
    // out + b · blockStride (see BFloat16Rows). Null where the set has no tile product.
    void (*toBFloat16)(const float* in, std::size_t blocks, std::uint16_t* out,
                       std::size_t blockStride);
    // Many rows at once on the processor's tile unit, in bfloat16 with float sums, for weights of
    // any stored type: y[i · ldy + j - firstRow] (+)= row i of x times row j of w over the blocks
    // from `firstBlock` that x holds, for `panels` × kPanelRows rows j from `firstRow` (those that
    // exist). Null where the set has none.
    void (*tileProduct)(const BFloat16Rows& x, const WeightMatrix& w, std::size_t firstBlock,
                        std::size_t panels, std::int64_t firstRow, std::vector<std::byte>& scratch,
                        float* y, std::size_t ldy, bool accumulate);
    // `groups` groups of q5_0x4 weights with the same 4 · `groups` blocks of `x`. Null where the
    // set reads q5_0 as stored just as fast: the decoder then keeps its weights as they are.
    float (*q5_0Groups)(const std::byte* weights, const ActivationRow& x,
                        std::size_t groups) = nullptr;

    // The fastest set this processor runs, chosen once.
    static const DotKernels& best();
    // Every set this processor runs, the plain C++ one first.
    static std::vector<const DotKernels*> supported();
};

// The sets, for best() and supported(); the vector ones only where the processor has the features
// their names give.
const DotKernels& portableDotKernels();
const DotKernels& avx2DotKernels();        // AVX2, FMA, F16C
const DotKernels& avx512VnniDotKernels();  // AVX-512 F/BW/DQ/VL and VNNI
// The AVX-512 VNNI set with the tile product: AMX tiles and BF16, which Linux must grant the
// process first (tileUnitGranted asks, once).
const DotKernels& amxDotKernels();
bool tileUnitGranted();
// The AVX2 quantiser, which the AVX-512 VNNI set shares.
void avx2QuantizeBlock(const float* in, std::int8_t* out, float& scale, std::int32_t* offsets,
                       std::int32_t& sum);
// The many-row product of the AVX-512 VNNI set.
void avx512VnniPanelProduct(const ActivationBlocks& x, const WeightMatrix& w,
                            std::size_t firstBlock, std::size_t blocks, std::int64_t firstRow,
                            std::vector<std::byte>& scratch, float* y, std::size_t ldy,
                            bool accumulate);

}  // namespace parlo

#endif
