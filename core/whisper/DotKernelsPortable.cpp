/*
 * Scalar forms of the dot-kernel table: quantizing 32 floats into signed bytes, a scale and group
 * offsets, and q8_0, q5_0 and f16 row dot products taken block by block with one float total.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/whisper/DotKernels.hpp"
#include "core/whisper/Float16.hpp"
#include "core/whisper/GgmlType.hpp"
#include "core/whisper/UnalignedLoad.hpp"

namespace parlo {
namespace {

// The vector forms give the same bytes: the same largest magnitude, the same inverse scale, one
// multiplication per value and rounding to nearest even.
void quantize(const float* in, std::int8_t* out, float& scale, std::int32_t* offsets,
              std::int32_t& sum) {
    float largest = 0.0f;
    for (std::size_t j = 0; j < 32; ++j) {
        largest = std::max(largest, std::fabs(in[j]));
    }
    scale = largest / 127.0f;
    const float inverse = largest > 0.0f ? 127.0f / largest : 0.0f;
    for (std::size_t j = 0; j < 32; ++j) {
        // nearbyint rounds in the current rounding mode, by default to nearest even; magnitudes
        // never exceed 127, so the narrowing cast keeps every value.
        out[j] = static_cast<std::int8_t>(std::nearbyint(in[j] * inverse));
    }
    sum = 0;
    for (std::size_t group = 0; group < 8; ++group) {
        const std::int8_t* g = out + 4 * group;
        const std::int32_t groupSum = g[0] + g[1] + g[2] + g[3];
        // The -16 per group cancels the +16 bias of q5_0 weights when q5_0 adds these offsets to
        // its raw sums.
        offsets[group] = -16 * groupSum;
        sum += groupSum;
    }
}

float q8_0(const std::byte* weights, const ActivationRow& x, std::size_t blocks) {
    float total = 0.0f;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::byte* at = weights + b * kQ8_0BlockBytes;
        const std::int8_t* in = x.values + b * 32;
        std::int32_t sum = 0;
        for (std::size_t j = 0; j < 32; ++j) {
            // Each stored byte is reinterpreted as a signed value before it is multiplied.
            sum += static_cast<std::int8_t>(at[2 + j]) * in[j];
        }
        total += Float16::toFloat(loadUint16(at)) * x.scales[b] * static_cast<float>(sum);
    }
    return total;
}

float q5_0(const std::byte* weights, const ActivationRow& x, std::size_t blocks) {
    float total = 0.0f;
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::byte* at = weights + b * kQ5_0BlockBytes;
        const std::uint32_t fifth = loadUint32(at + 2);
        const std::int8_t* in = x.values + b * 32;
        std::int32_t sum = 0;
        for (std::size_t j = 0; j < 16; ++j) {
            const auto packed = static_cast<std::int32_t>(at[6 + j]);
            // Cast from std::byte, packed lies in 0-255, so packed >> 4 needs no mask; packed 0xA3
            // with fifth bit j set and bit j+16 clear gives low 19 and high 10, that is values 3
            // and -6.
            const std::int32_t low = (packed & 0x0f) | static_cast<std::int32_t>((fifth >> j) & 1u)
                                                           << 4;
            const std::int32_t high =
                (packed >> 4) | static_cast<std::int32_t>((fifth >> (j + 16)) & 1u) << 4;
            sum += low * in[j] + high * in[j + 16];
        }
        // The eight offsets add up to -16 times the sum of all 32 activations.
        for (std::size_t g = 0; g < 8; ++g) {
            sum += x.offsets[b * 8 + g];
        }
        total += Float16::toFloat(loadUint16(at)) * x.scales[b] * static_cast<float>(sum);
    }
    return total;
}

float f16(const std::byte* weights, const float* x, std::size_t count) {
    float total = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        total += Float16::toFloat(loadUint16(weights + 2 * i)) * x[i];
    }
    return total;
}

}  // namespace

const DotKernels& portableDotKernels() {
    static constexpr DotKernels kernels{"plain C++", quantize, q8_0,    q5_0,
                                        f16,         nullptr,  nullptr, nullptr};
    return kernels;
}

}  // namespace parlo
