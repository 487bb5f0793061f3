#include "core/pipeline/WordCount.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace parlo {

std::int64_t countWords(std::string_view text) {
    std::int64_t words = 0;
    bool inWord = false;
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(text.data(), offset, length, scalar);
        // A byte that is not UTF-8 (scalar < 0) counts as part of a word, not as a separator.
        const bool space = scalar >= 0 && u_isUWhiteSpace(scalar) != 0;
        if (!space && !inWord) {
            ++words;
        }
        inWord = !space;
    }
    return words;
}

}  // namespace parlo
