/*
 * Parses one vCard content line into an upper-cased name, its ENCODING and CHARSET parameters and
 * the raw value. decodedValue then turns that value into UTF-8, and split breaks it into unescaped
 * components. Decoding first undoes the transfer encoding and only then reads the bytes as text,
 * trying the declared charset, then UTF-8, then windows-1252, and finally replacement characters.
 */
#include "core/personalization/VCardProperty.hpp"

#include <algorithm>
#include <cctype>
#include <memory>

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include "core/util/Base64.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

// Positions of `wanted` outside double quotes (parameter values may quote ':' and ';').
std::vector<std::size_t> unquoted(std::string_view text, char wanted, bool firstOnly) {
    std::vector<std::size_t> found;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each quote toggles the state, so in X="b:c":d only the last colon is found.
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == wanted && !quoted) {
            found.push_back(i);
            if (firstOnly) {
                break;
            }
        }
    }
    return found;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// A malformed "=XY" stays as written rather than losing characters.
std::string decodeQuotedPrintable(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Checking i + 2 < size ensures both hex digits exist. "=C3=AB" decodes to the bytes 0xC3
        // 0xAB, since 12 × 16 + 3 = 195 = 0xC3.
        if (text[i] == '=' && i + 2 < text.size()) {
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return bytes;
}

bool isUtf8(std::string_view bytes) {
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<std::int32_t>(bytes.size()),
                  &status);
    // The preflight call has no buffer, so a buffer-overflow status still means the bytes are
    // valid UTF-8.
    return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_ARGUMENT_ERROR;
}

struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// nullopt when ICU does not know the charset.
std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& charset) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, ConverterCloser> converter(
        ucnv_open(charset.c_str(), &status));
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Room for two UTF-16 units per input byte, plus one; a conversion that needs more fails and
    // yields nullopt.
    std::u16string units(bytes.size() * 2 + 1, u'\0');
    const std::int32_t length =
        ucnv_toUChars(converter.get(), units.data(), static_cast<std::int32_t>(units.size()),
                      bytes.data(), static_cast<std::int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    // Three UTF-8 bytes per UTF-16 unit cover every case: a surrogate pair is two units and four
    // bytes.
    std::string utf8(static_cast<std::size_t>(length) * 3, '\0');
    std::int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), static_cast<std::int32_t>(utf8.size()), &written, units.data(),
                       length, 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    utf8.resize(static_cast<std::size_t>(written));
    return utf8;
}

}  // namespace

std::optional<VCardProperty> VCardProperty::parse(std::string_view line) {
    const auto colon = unquoted(line, ':', true);
    // A line with no unquoted colon, or with nothing before it, has no name and is rejected.
    if (colon.empty() || colon.front() == 0) {
        return std::nullopt;
    }
    const std::string_view head = line.substr(0, colon.front());
    VCardProperty property;
    // Only the first unquoted colon splits the line, so later colons, as in a URL, stay in the
    // value.
    property.value = std::string(line.substr(colon.front() + 1));

    auto separators = unquoted(head, ';', false);
    // Adding head.size() as a last separator lets every parameter end at the next entry. For
    // "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE" the list is 1, 15, 41, which gives the name N
    // and two parameters.
    separators.push_back(head.size());
    std::string_view name = head.substr(0, separators.front());
    // A group prefix is dropped: "item1.EMAIL" becomes EMAIL.
    if (const auto dot = name.rfind('.'); dot != std::string_view::npos) {
        name.remove_prefix(dot + 1);
    }
    property.name = upper(name);
    for (std::size_t i = 0; i + 1 < separators.size(); ++i) {
        const auto parameter =
            head.substr(separators[i] + 1, separators[i + 1] - separators[i] - 1);
        const auto equals = parameter.find('=');
        const std::string key = upper(parameter.substr(0, equals));
        // A parameter without '=' gets an empty value, and its whole text becomes the key.
        std::string value(equals == std::string_view::npos ? "" : parameter.substr(equals + 1));
        value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
        if (key == "ENCODING") {
            property.encoding = upper(value);
        } else if (key == "CHARSET") {
            // The charset keeps its case and is handed to ICU as written.
            property.charset = value;
        } else if (equals == std::string_view::npos &&
                   (key == "QUOTED-PRINTABLE" || key == "BASE64")) {
            property.encoding = key;  // vCard 2.1 allows the bare value
        }
    }
    return property;
}

bool VCardProperty::declaresQuotedPrintable(std::string_view line) {
    const auto colon = unquoted(line, ':', true);
    const std::string head = upper(colon.empty() ? line : line.substr(0, colon.front()));
    return head.find("QUOTED-PRINTABLE") != std::string::npos;
}

std::string VCardProperty::decodedValue() const {
    std::string bytes = value;
    if (encoding == "QUOTED-PRINTABLE") {
        bytes = decodeQuotedPrintable(value);
    } else if (encoding == "BASE64" || encoding == "B") {
        // A base64 value that fails to decode is kept as its raw bytes.
        if (const auto decoded = base64Decode(value)) {
            bytes.assign(decoded->begin(), decoded->end());
        }
    }
    const std::string declared = upper(charset);
    // A declared charset that ICU does not know falls through to the UTF-8 test rather than
    // failing.
    if (!declared.empty() && declared != "UTF-8" && declared != "UTF8") {
        if (auto converted = convertToUtf8(bytes, charset)) {
            return *converted;
        }
    }
    if (isUtf8(bytes)) {
        return bytes;
    }
    // Bytes that are neither the declared charset nor valid UTF-8 are read as windows-1252.
    if (auto converted = convertToUtf8(bytes, "windows-1252")) {
        return *converted;
    }
    return UnicodeText::validUtf8(bytes);
}

std::vector<std::string> VCardProperty::split(std::string_view text, char separator) {
    // Starting with one empty part means an empty text gives one empty part, and "a;;b" gives "a",
    // "" and "b".
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escaped separator never reaches this test: "Doe\;Jr;John" splits into "Doe;Jr" and
        // "John".
        if (c == separator) {
            parts.emplace_back();
        } else if (c == '\\' && i + 1 < text.size()) {
            const char escaped = text[++i];
            switch (escaped) {
                case 'n':
                case 'N':
                    parts.back() += '\n';
                    break;
                case '\\':
                case ',':
                case ';':
                    parts.back() += escaped;
                    break;
                // Unknown escapes keep their backslash. A lone backslash at the very end is copied
                // by the else branch below.
                default:
                    parts.back() += '\\';
                    parts.back() += escaped;
            }
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

}  // namespace parlo
