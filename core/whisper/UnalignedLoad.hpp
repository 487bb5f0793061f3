#ifndef PARLO_CORE_WHISPER_UNALIGNEDLOAD_HPP
#define PARLO_CORE_WHISPER_UNALIGNEDLOAD_HPP

#include <cstddef>
#include <cstdint>

namespace parlo {

// Quantised blocks pack their half-precision scales and bit masks, little-endian, at odd
// offsets. Assembled byte by byte, the read has no alignment rule and still compiles to one load.
inline std::uint16_t loadUint16(const std::byte* at) {
    return static_cast<std::uint16_t>(static_cast<unsigned>(at[0]) | static_cast<unsigned>(at[1])
                                                                         << 8);
}

inline std::uint32_t loadUint32(const std::byte* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

inline std::uint64_t loadUint64(const std::byte* at) {
    return static_cast<std::uint64_t>(loadUint32(at)) |
           static_cast<std::uint64_t>(loadUint32(at + 4)) << 32;
}

}  // namespace parlo

#endif
