/*
 * Wraps OpenSSL's block base64 routines. Encoding sizes the output itself; decoding first rejects
 * bad lengths and characters, then removes the zero bytes OpenSSL produces for padding.
 */
#include "core/util/Base64.hpp"

#include <algorithm>
#include <cctype>

#include <openssl/evp.h>

namespace parlo {

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    // Four characters per started group of three bytes: 5 bytes give 4 * ((5 + 2) / 3) = 8
    // characters.
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    if (!bytes.empty()) {
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                        static_cast<int>(bytes.size()));
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    const bool alphabetOnly = std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
    });
    if (!alphabetOnly) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    if (text.empty()) {
        return bytes;
    }
    const int length =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (length < 0) {
        return std::nullopt;
    }
    // EVP_DecodeBlock counts the padding as zero bytes; drop them.
    const auto padding = static_cast<std::size_t>(std::count(text.end() - 2, text.end(), '='));
    // An '=' before the final padding is refused: in "QQ=A" the padding count is 1, but '=' sits
    // at index 2, before 3.
    if (text.find('=') < text.size() - padding) {
        return std::nullopt;
    }
    // "QQ==" decodes to length 3 with padding 2, leaving 1 byte.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

}  // namespace parlo
