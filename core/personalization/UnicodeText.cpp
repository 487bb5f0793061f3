/*
 * Implements the UTF-8 text helpers with ICU. Input is converted to UTF-16, worked on by code
 * point and converted back, while pure ASCII input takes byte-wise shortcuts that skip the
 * conversion.
 */
#include "core/personalization/UnicodeText.hpp"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace parlo {
namespace {

// Only bytes below 0x80; an empty text counts as ASCII.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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

std::string UnicodeText::trimmed(std::string_view text) {
    const icu::UnicodeString unicode = fromUtf8(text);
    std::int32_t start = 0;
    std::int32_t end = unicode.length();
    // moveIndex32 steps over whole code points, so a surrogate pair is tested and skipped as one
    // character.
    while (start < end && u_isUWhiteSpace(unicode.char32At(start))) {
        start = unicode.moveIndex32(start, 1);
    }
    // Stopping at start means a text that is all white space trims to an empty string.
    while (end > start) {
        const std::int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous))) {
            break;
        }
        end = previous;
    }
    return toUtf8(icu::UnicodeString(unicode, start, end - start));
}

std::string UnicodeText::lowercased(std::string_view text) {
    if (isAscii(text)) {  // the common case, without a round trip through UTF-16
        std::string result(text);
        // Only A to Z change, each by 32: 'Q' (81) becomes 'q' (113), and every other byte stays.
        std::transform(result.begin(), result.end(), result.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
        return result;
    }
    icu::UnicodeString unicode = fromUtf8(text);
    unicode.toLower(icu::Locale::getRoot());
    return toUtf8(unicode);
}

bool UnicodeText::lowercasedContains(std::string_view text, std::string_view loweredNeedle) {
    if (!isAscii(text)) {
        return lowercased(text).find(loweredNeedle) != std::string::npos;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // std::search returns text.end() for an empty needle in an empty text, so the empty-needle
    // test keeps the result true there, matching what find returns on the non-ASCII path.
    return std::search(text.begin(), text.end(), loweredNeedle.begin(), loweredNeedle.end(),
                       [&](char a, char b) { return lower(a) == b; }) != text.end() ||
           loweredNeedle.empty();
}

std::string UnicodeText::validUtf8(std::string&& text) {
    if (isAscii(text)) {
        return std::move(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    // A null buffer of length 0 only measures: valid input reports at most a buffer overflow, and
    // only U_INVALID_CHAR_FOUND sends the text through the replacing round trip.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<std::int32_t>(text.size()),
                  &status);
    if (status != U_INVALID_CHAR_FOUND) {
        return std::move(text);
    }
    return toUtf8(fromUtf8(text));
}

std::string UnicodeText::validUtf8(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    return toUtf8(fromUtf8(text));
}

}  // namespace parlo
