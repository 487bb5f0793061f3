/*
 * Decodes UTF-8 with ICU's U8_NEXT_OR_FFFD. It advances offset past each sequence and yields
 * U+FFFD for a malformed one.
 */
#include "core/inject/Utf8Scalars.hpp"

#include <cstdint>

#include <unicode/utf8.h>

namespace parlo {

std::u32string utf8Scalars(std::string_view text) {
    std::u32string scalars;
    // Scalars never outnumber bytes.
    scalars.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        UChar32 scalar = 0;
        U8_NEXT_OR_FFFD(bytes, offset, length, scalar);
        scalars.push_back(static_cast<char32_t>(scalar));
    }
    return scalars;
}

}  // namespace parlo
