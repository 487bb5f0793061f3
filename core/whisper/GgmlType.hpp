#ifndef PARLO_CORE_WHISPER_GGMLTYPE_HPP
#define PARLO_CORE_WHISPER_GGMLTYPE_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace parlo {

// The tensor element types of ggml model files that Parlo reads, with their numbers in the file.
// The quantised types store blocks of 32 values with one half-precision scale per block:
//   q8_0: scale, then 32 signed bytes (value = scale * byte);
//   q5_0: scale, 32 bits holding the fifth bit of each value, then 16 bytes of low nibbles
//         (values 0-15 in the low halves, 16-31 in the high halves; value = scale * (q - 16)).
// q5_0x4 is Parlo's own and never in a file: q5_0 blocks regrouped four at a time for the
// decoder's kernels (see Q5_0Groups).
enum class GgmlType : std::int32_t { f32 = 0, f16 = 1, q5_0 = 6, q8_0 = 8, q5_0x4 = 1006 };

struct GgmlTypeTraits {
    std::size_t valuesPerBlock;
    std::size_t bytesPerBlock;
};

inline constexpr std::size_t kQuantBlockValues = 32;
inline constexpr std::size_t kQ8_0BlockBytes = 2 + 32;
inline constexpr std::size_t kQ5_0BlockBytes = 2 + 4 + 16;
inline constexpr std::size_t kQ5_0GroupBlocks = 4;
inline constexpr std::size_t kQ5_0GroupBytes = kQ5_0GroupBlocks * kQ5_0BlockBytes;

inline std::optional<GgmlType> ggmlTypeFromFile(std::int32_t raw) {
    switch (raw) {
        case 0:
            return GgmlType::f32;
        case 1:
            return GgmlType::f16;
        case 6:
            return GgmlType::q5_0;
        case 8:
            return GgmlType::q8_0;
        default:
            return std::nullopt;
    }
}

inline GgmlTypeTraits traitsOf(GgmlType type) {
    switch (type) {
        case GgmlType::f32:
            return {1, 4};
        case GgmlType::f16:
            return {1, 2};
        case GgmlType::q5_0:
            return {kQuantBlockValues, kQ5_0BlockBytes};
        case GgmlType::q8_0:
            return {kQuantBlockValues, kQ8_0BlockBytes};
        case GgmlType::q5_0x4:
            return {kQ5_0GroupBlocks * kQuantBlockValues, kQ5_0GroupBytes};
    }
    return {1, 4};
}

inline std::string_view nameOf(GgmlType type) {
    switch (type) {
        case GgmlType::f32:
            return "f32";
        case GgmlType::f16:
            return "f16";
        case GgmlType::q5_0:
            return "q5_0";
        case GgmlType::q8_0:
            return "q8_0";
        case GgmlType::q5_0x4:
            return "q5_0 in groups of four";
    }
    return "?";
}

}  // namespace parlo

#endif
