/*
 * Applies the editors' Unicode rules to UTF-8 text through ICU. Whitespace tests use the
 * White_Space property, and trimming and word splitting decode code points forwards, one at a
 * time. Case mapping uses ICU's full UTF-8 case maps in the root locale, and grapheme boundaries
 * come from ICU's character break iterator. Invalid UTF-8 decodes to a negative value, which the
 * whitespace test treats as non-space, so such bytes stay inside words and trimmed text. A failing
 * ICU call throws std::runtime_error.
 */
#include "core/editor/UnicodeText.hpp"

#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace parlo {
namespace {

// The root locale: case mapping must not depend on the user's language (no Turkish dotless i).
constexpr const char* rootLocale = "";

struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

// Decodes the code point at `offset` and advances it; an invalid sequence yields a negative value
// and advances past the invalid bytes.
UChar32 nextCodePoint(std::string_view text, std::size_t& offset) {
    // U8_NEXT works on int32_t indices, so the offset and length are converted for it and the
    // advanced index is written back.
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    auto index = static_cast<int32_t>(offset);
    UChar32 codePoint = 0;
    U8_NEXT(bytes, index, length, codePoint);
    offset = static_cast<std::size_t>(index);
    return codePoint;
}

bool isWhitespaceAt(std::string_view text, std::size_t& offset) {
    const UChar32 codePoint = nextCodePoint(text, offset);
    return codePoint >= 0 && isUnicodeWhitespace(static_cast<char32_t>(codePoint));
}

// U_FAILURE is false for ICU warnings, so only errors throw. The message carries ICU's name for
// the error.
void throwOnIcuFailure(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

}  // namespace

bool isUnicodeWhitespace(char32_t codePoint) {
    return u_isUWhiteSpace(static_cast<UChar32>(codePoint)) != 0;
}

std::string_view trimWhitespace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isWhitespaceAt(text, next)) {
            break;
        }
        begin = next;
    }
    // Walk forwards to find where the trailing run of white space starts.
    std::size_t end = begin;
    for (std::size_t offset = begin; offset < text.size();) {
        if (!isWhitespaceAt(text, offset)) {
            end = offset;
        }
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string_view> splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t wordStart = 0;
    bool inWord = false;
    for (std::size_t offset = 0; offset < text.size();) {
        // isWhitespaceAt moves offset past the code point, so the byte where that code point began
        // is saved first to mark word edges. For example, "a  b" yields "a" and "b".
        const std::size_t start = offset;
        if (isWhitespaceAt(text, offset)) {
            if (inWord) {
                words.push_back(text.substr(wordStart, start - wordStart));
                inWord = false;
            }
        } else if (!inWord) {
            wordStart = start;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(text.substr(wordStart));
    }
    return words;
}

std::string lowercased(std::string_view text) {
    std::string result;
    // The input length is only a capacity hint. Full mapping can change the length, as when "ß"
    // becomes "SS" in uppercased.
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower(rootLocale, 0, icu::StringPiece(text.data(), text.size()), sink,
                              nullptr, status);
    throwOnIcuFailure(status, "lower-casing failed");
    return result;
}

std::string uppercased(std::string_view text) {
    std::string result;
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToUpper(rootLocale, 0, icu::StringPiece(text.data(), text.size()), sink,
                              nullptr, status);
    throwOnIcuFailure(status, "upper-casing failed");
    return result;
}

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    std::vector<std::size_t> boundaries{0};
    if (text.empty()) {
        // An empty text has the single offset 0, so graphemeCount gives 0.
        return boundaries;
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, UTextCloser> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    throwOnIcuFailure(status, "cannot read text");
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    throwOnIcuFailure(status, "no character break rules");
    characters->setText(utext.get(), status);
    throwOnIcuFailure(status, "cannot read text");
    // Over UTF-8 text the iterator's offsets are byte offsets.
    characters->first();
    // Collects every boundary after the first, up to and including text.size(). "e" followed by
    // U+0301 and then "x" is 4 bytes and gives {0, 3, 4}, which is two characters.
    for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE;
         boundary = characters->next()) {
        boundaries.push_back(static_cast<std::size_t>(boundary));
    }
    return boundaries;
}

std::size_t graphemeCount(std::string_view text) {
    return graphemeBoundaries(text).size() - 1;
}

}  // namespace parlo
