/*
 * Makes a random version-4 UUID string: 16 bytes come from OpenSSL's RAND_bytes, the version and
 * variant bits are forced, and each byte is written as two upper-case hex digits in the 8-4-4-4-12
 * grouping.
 */
#include "core/util/Uuid.hpp"

#include <array>
#include <cstdint>
#include <stdexcept>

#include <openssl/rand.h>

namespace parlo {

std::string newUuidString() {
    std::array<std::uint8_t, 16> bytes{};
    // RAND_bytes returns 1 on success, and any other result throws.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes available for a UUID");
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens go before bytes 4, 6, 8 and 10, so 32 digits and 4 hyphens fill the 36 reserved
        // characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0x0F]);
    }
    return text;
}

}  // namespace parlo
