/*
 * Implements locale-independent text helpers on UTF-8, either by walking code points with ICU's
 * U8_NEXT or by handing the bytes to ICU case mapping and break iteration. Trimming and word
 * splitting return views into the caller's text, so their results are valid only while that text
 * lives. Lower-casing, containment and UTF-8 repair skip ICU when the text is all ASCII. ICU
 * failures in case mapping and grapheme breaking become std::runtime_error naming the step.
 */
#include "core/util/UnicodeText.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace parlo {
namespace {

// The root locale: case mapping must not depend on the user's language (no Turkish dotless i).
constexpr const char* rootLocale = "";

// Lets unique_ptr release a UText with utext_close.
struct UTextCloser {
    void operator()(UText* text) const { utext_close(text); }
};

// Decodes the code point at `offset` and advances it; an invalid sequence yields a negative value
// and advances past the invalid bytes.
UChar32 nextCodePoint(std::string_view text, std::size_t& offset) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    auto index = static_cast<int32_t>(offset);
    UChar32 codePoint = 0;
    // Offsets go through int32_t because the ICU macro works on that type.
    U8_NEXT(bytes, index, length, codePoint);
    offset = static_cast<std::size_t>(index);
    return codePoint;
}

bool isWhitespaceAt(std::string_view text, std::size_t& offset) {
    const UChar32 codePoint = nextCodePoint(text, offset);
    // An invalid sequence is negative here and so counts as a non-space character.
    return codePoint >= 0 && UnicodeText::isWhitespace(static_cast<char32_t>(codePoint));
}

void throwOnIcuFailure(UErrorCode status, const char* what) {
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c) {
    // Adding 32 maps 'A'…'Z' onto 'a'…'z'; every other byte is unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

}  // namespace

bool UnicodeText::isWhitespace(char32_t codePoint) {
    return u_isUWhiteSpace(static_cast<UChar32>(codePoint)) != 0;
}

// An all-space or empty text leaves begin at text.size() and gives an empty view.
std::string_view UnicodeText::trimWhitespace(std::string_view text) {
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
    // end is set to the offset just past each non-space character, so it ends up after the last
    // one. Example: "  ab " gives begin 2 and end 4, so "ab".
    for (std::size_t offset = begin; offset < text.size();) {
        if (!isWhitespaceAt(text, offset)) {
            end = offset;
        }
    }
    return text.substr(begin, end - begin);
}

// Example: " a  b\n" gives "a" and "b"; a text of only white space gives no words.
std::vector<std::string_view> UnicodeText::splitWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t wordStart = 0;
    bool inWord = false;
    for (std::size_t offset = 0; offset < text.size();) {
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
        // A word running to the end of the text has no white space after it to close it.
        words.push_back(text.substr(wordStart));
    }
    return words;
}

std::string UnicodeText::lowercased(std::string_view text) {
    if (isAscii(text)) {  // the common case, without ICU
        std::string result(text);
        std::transform(result.begin(), result.end(), result.begin(), asciiLower);
        return result;
    }
    std::string result;
    // The text's own size is passed as the sink's first capacity.
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower(rootLocale, 0, icu::StringPiece(text.data(), text.size()), sink,
                              nullptr, status);
    throwOnIcuFailure(status, "lower-casing failed");
    return result;
}

// Unlike lowercased, there is no ASCII shortcut here.
std::string UnicodeText::uppercased(std::string_view text) {
    std::string result;
    icu::StringByteSink<std::string> sink(&result, static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToUpper(rootLocale, 0, icu::StringPiece(text.data(), text.size()), sink,
                              nullptr, status);
    throwOnIcuFailure(status, "upper-casing failed");
    return result;
}

std::vector<std::size_t> UnicodeText::graphemeBoundaries(std::string_view text) {
    // An empty text keeps only the leading 0, so graphemeCount gives 0.
    std::vector<std::size_t> boundaries{0};
    if (text.empty()) {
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
    for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE;
         boundary = characters->next()) {
        boundaries.push_back(static_cast<std::size_t>(boundary));
    }
    return boundaries;
}

std::size_t UnicodeText::graphemeCount(std::string_view text) {
    // One less than the number of boundaries, because the list starts with 0.
    return graphemeBoundaries(text).size() - 1;
}

std::string UnicodeText::trimmed(std::string_view text) {
    // Trims first and then repairs only the remaining bytes.
    return validUtf8(trimWhitespace(text));
}

bool UnicodeText::lowercasedContains(std::string_view text, std::string_view loweredNeedle) {
    if (!isAscii(text)) {
        return lowercased(text).find(loweredNeedle) != std::string::npos;
    }
    // Without the empty check, an empty needle in an empty text would be reported missing, because
    // std::search then returns text.begin(), which equals text.end(). Only the text side is
    // lowered; the needle must already be lower-case.
    return loweredNeedle.empty() ||
           std::search(text.begin(), text.end(), loweredNeedle.begin(), loweredNeedle.end(),
                       [](char a, char b) { return asciiLower(a) == b; }) != text.end();
}

std::string UnicodeText::validUtf8(std::string&& text) {
    if (isAscii(text)) {
        return std::move(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    // Measures into no buffer only to learn whether the bytes are valid.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()),
                  &status);
    // Only a report of an invalid sequence leads to re-encoding; any other status, including the
    // overflow expected from measuring into no buffer, keeps the moved text.
    if (status != U_INVALID_CHAR_FOUND) {
        return std::move(text);
    }
    return toUtf8(fromUtf8(text));
}

std::string UnicodeText::validUtf8(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    // Non-ASCII text always goes through UTF-16 and back, which replaces each bad sequence with
    // U+FFFD.
    return toUtf8(fromUtf8(text));
}

std::string UnicodeText::withoutControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Example: "a\r\nb\x07" becomes "a\nb"; the pair counts as one line break.
        if (byte == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (byte == '\n' || byte == '\t') {
            out += static_cast<char>(byte);
        } else if (byte < 0x20 || byte == 0x7F) {
            // Drops C0 controls other than tab and line feed, and DEL.
            continue;
        } else if (byte == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            // Both bytes of the two-byte encoding are dropped; any other byte, valid UTF-8 or not,
            // is kept.
            ++i;  // U+0080…U+009F, the C1 controls
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace parlo
