#include "core/history/HistoryCipher.hpp"

#include <algorithm>
#include <climits>
#include <memory>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/history/HistoryCipherError.hpp"
#include "core/personalization/UnicodeText.hpp"

namespace parlo {
namespace {

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

std::string openSslReason(std::string_view step) {
    std::string reason(step);
    if (const unsigned long code = ERR_get_error(); code != 0) {
        char text[256];
        ERR_error_string_n(code, text, sizeof text);
        reason += ": ";
        reason += text;
    }
    ERR_clear_error();
    return reason;
}

}  // namespace

std::vector<std::uint8_t> HistoryCipher::seal(std::string_view text) const {
    if (text.size() > static_cast<std::size_t>(INT_MAX) - tagSize - nonceSize) {
        throw HistoryCipherError::sealFailed("text too long to seal");
    }
    std::vector<std::uint8_t> box(nonceSize + text.size() + tagSize);
    std::uint8_t* const nonce = box.data();
    std::uint8_t* const ciphertext = nonce + nonceSize;
    std::uint8_t* const tag = ciphertext + text.size();

    if (RAND_bytes(nonce, static_cast<int>(nonceSize)) != 1) {
        throw HistoryCipherError::sealFailed(openSslReason("no random nonce"));
    }
    const Context context(EVP_CIPHER_CTX_new());
    int written = 0;
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key_.bytes().data(), nonce) !=
            1 ||
        (!text.empty() && EVP_EncryptUpdate(context.get(), ciphertext, &written,
                                            reinterpret_cast<const std::uint8_t*>(text.data()),
                                            static_cast<int>(text.size())) != 1) ||
        EVP_EncryptFinal_ex(context.get(), ciphertext + written, &written) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagSize), tag) !=
            1) {
        throw HistoryCipherError::sealFailed(openSslReason("AES-GCM encryption failed"));
    }
    return box;
}

std::string HistoryCipher::open(std::span<const std::uint8_t> box) const {
    if (box.size() < nonceSize + tagSize || box.size() > static_cast<std::size_t>(INT_MAX)) {
        throw HistoryCipherError::malformedBox();
    }
    const std::uint8_t* const nonce = box.data();
    const std::uint8_t* const ciphertext = nonce + nonceSize;
    const std::size_t length = box.size() - nonceSize - tagSize;
    // OpenSSL takes the expected tag through a non-const pointer but only reads it.
    std::uint8_t tag[tagSize];
    std::copy_n(ciphertext + length, tagSize, tag);

    std::string text(length, '\0');
    auto* const plaintext = reinterpret_cast<std::uint8_t*>(text.data());
    const Context context(EVP_CIPHER_CTX_new());
    int written = 0;
    const bool ready =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key_.bytes().data(), nonce) ==
            1 &&
        (length == 0 || EVP_DecryptUpdate(context.get(), plaintext, &written, ciphertext,
                                          static_cast<int>(length)) == 1) &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize), tag) ==
            1;
    if (!ready || EVP_DecryptFinal_ex(context.get(), plaintext + written, &written) != 1) {
        ERR_clear_error();
        throw HistoryCipherError::authenticationFailed();
    }
    return UnicodeText::validUtf8(text);
}

}  // namespace parlo
