#ifndef PARLO_CORE_WHISPER_DOTKERNELS_HPP
#define PARLO_CORE_WHISPER_DOTKERNELS_HPP

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/whisper/ActivationBlocks.hpp"

namespace parlo {

// Dot products of one stored weight row with one row of activations, for one level of processor
// features. The quantised kernels multiply 8-bit activations by the weights' own integers,
// accumulate in 32 bits and scale per block; the half-precision kernel widens to floats.
// Every set gives the same integer sums; only the order of the float additions differs.
struct DotKernels {
    std::string_view name;
    // `blocks` whole q8_0 or q5_0 blocks of `weights` with the same blocks of `x`.
    float (*q8_0)(const std::byte* weights, const ActivationRow& x, std::size_t blocks);
    float (*q5_0)(const std::byte* weights, const ActivationRow& x, std::size_t blocks);
    // `count` half-precision weights with `count` floats.
    float (*f16)(const std::byte* weights, const float* x, std::size_t count);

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

}  // namespace parlo

#endif
