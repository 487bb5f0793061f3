/*
 * Converts between IEEE 754 half-precision bits and float by moving exponent and mantissa fields,
 * covering infinity, NaN and subnormals.
 */
#ifndef PARLO_CORE_WHISPER_FLOAT16_HPP
#define PARLO_CORE_WHISPER_FLOAT16_HPP

#include <bit>
#include <cstdint>

namespace parlo {

// IEEE 754 half precision, as the model files store it.
class Float16 {
  public:
    static float toFloat(std::uint16_t half) {
        const std::uint32_t sign = static_cast<std::uint32_t>(half & 0x8000u) << 16;
        const std::uint32_t exponent = (half >> 10) & 0x1fu;
        std::uint32_t mantissa = half & 0x3ffu;
        if (exponent == 0x1f) {  // infinity or NaN
            return std::bit_cast<float>(sign | 0x7f800000u | (mantissa << 13));
        }
        if (exponent != 0) {
            // The exponent bias moves from 15 to 127, hence +112; 0x3C00 has exponent 15, giving
            // 127 and 1.0f.
            return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
        }
        if (mantissa == 0) {
            return std::bit_cast<float>(sign);
        }
        // Subnormal: value = mantissa * 2^-24.
        const float magnitude = static_cast<float>(mantissa) * 5.9604644775390625e-8f;
        return sign != 0 ? -magnitude : magnitude;
    }

    // Round to nearest, ties to even; overflow gives infinity.
    static std::uint16_t fromFloat(float value) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
        const std::uint16_t sign = static_cast<std::uint16_t>((bits >> 16) & 0x8000u);
        const std::uint32_t exponent = (bits >> 23) & 0xffu;
        std::uint32_t mantissa = bits & 0x7fffffu;
        if (exponent == 0xff) {
            // A nonzero mantissa sets bit 0x200, so a NaN stays NaN even though its low bits are
            // dropped.
            return static_cast<std::uint16_t>(sign | 0x7c00u | (mantissa != 0 ? 0x200u : 0u));
        }
        const int unbiased = static_cast<int>(exponent) - 127;
        if (unbiased > 15) {
            return static_cast<std::uint16_t>(sign | 0x7c00u);
        }
        // Normal half range; 1.0f has unbiased 0 and becomes 15 << 10 = 0x3C00, and rest holds the
        // 13 dropped bits, where 0x1000 is exactly half.
        if (unbiased >= -14) {
            std::uint32_t half =
                (static_cast<std::uint32_t>(unbiased + 15) << 10) | (mantissa >> 13);
            const std::uint32_t rest = mantissa & 0x1fffu;
            if (rest > 0x1000u || (rest == 0x1000u && (half & 1u) != 0)) {
                ++half;  // may carry into the exponent, which is still right
            }
            return static_cast<std::uint16_t>(sign | half);
        }
        // Below 2^-25 even rounding gives zero; exactly 2^-25 is a tie that rounds to even 0.
        if (unbiased < -25) {
            return sign;
        }
        mantissa |= 0x800000u;
        // Equal to -unbiased - 1, which expresses the value in units of 2^-24: 2^-15 has shift 14,
        // and 0x800000 >> 14 = 512 = 2^-15 / 2^-24.
        const int shift = -unbiased - 14 + 13;
        std::uint32_t half = mantissa >> shift;
        const std::uint32_t rest = mantissa & ((1u << shift) - 1);
        const std::uint32_t halfway = 1u << (shift - 1);
        if (rest > halfway || (rest == halfway && (half & 1u) != 0)) {
            ++half;
        }
        return static_cast<std::uint16_t>(sign | half);
    }
};

}  // namespace parlo

#endif
