/*
 * Seals each text with AES-256-GCM into a box laid out as nonce, ciphertext and tag, and opens
 * such boxes again. The constructor fetches the algorithm once and shares it between copies. Each
 * seal builds its own encryption context and draws a new nonce. open and openEach get a context
 * from decryptionContext, keyed once, and then openWith only swaps in each box's nonce. openEach
 * turns a failed box into nullopt, but a context that cannot be prepared throws std::runtime_error
 * for the whole call.
 */
#include "core/history/HistoryCipher.hpp"

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/history/HistoryCipherError.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

// Joins the step with the earliest queued OpenSSL error, cut to fit 256 bytes, when there is one.
// It then empties the queue so that a later failure cannot report this stale error.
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

void HistoryCipher::ContextFree::operator()(EVP_CIPHER_CTX* context) const {
    EVP_CIPHER_CTX_free(context);
}

struct HistoryCipher::Algorithm {
    struct Free {
        void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
    };
    // Fetched from the default library context with no property query; a null result is caught by
    // the constructor.
    std::unique_ptr<EVP_CIPHER, Free> aes256gcm{EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr)};
};

HistoryCipher::HistoryCipher(HistoryKey key)
    : key_(std::move(key)), algorithm_(std::make_shared<const Algorithm>()) {
    if (!algorithm_->aes256gcm) {
        throw HistoryCipherError::sealFailed(openSslReason("AES-256-GCM is not available"));
    }
}

std::vector<std::uint8_t> HistoryCipher::seal(std::string_view text) const {
    // OpenSSL takes lengths as int, and openWith rejects boxes above INT_MAX, so the whole box
    // must fit in an int. The longest text is therefore INT_MAX − 28 bytes, which is 2 147 483
    // 619.
    if (text.size() > static_cast<std::size_t>(INT_MAX) - tagSize - nonceSize) {
        throw HistoryCipherError::sealFailed("text too long to seal");
    }
    // The box is allocated at its final size and written in place. An empty text gives a 28-byte
    // box of nonce and tag only.
    std::vector<std::uint8_t> box(nonceSize + text.size() + tagSize);
    std::uint8_t* const nonce = box.data();
    std::uint8_t* const ciphertext = nonce + nonceSize;
    std::uint8_t* const tag = ciphertext + text.size();

    if (RAND_bytes(nonce, static_cast<int>(nonceSize)) != 1) {
        throw HistoryCipherError::sealFailed(openSslReason("no random nonce"));
    }
    const Context context(EVP_CIPHER_CTX_new());
    int written = 0;
    // The update is skipped for an empty text. Final writes nothing for GCM but must still run
    // before the tag can be read into the last 16 bytes.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), algorithm_->aes256gcm.get(), nullptr, key_.bytes().data(),
                           nonce) != 1 ||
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
    const Context context = decryptionContext();
    return openWith(context.get(), box);
}

std::vector<std::optional<std::string>> HistoryCipher::openEach(
    std::span<const std::span<const std::uint8_t>> boxes) const {
    const Context context = decryptionContext();
    std::vector<std::optional<std::string>> texts;
    texts.reserve(boxes.size());
    // One entry per box, in the same order, so callers can pair results with inputs by index.
    for (const auto box : boxes) {
        try {
            texts.emplace_back(openWith(context.get(), box));
        } catch (const HistoryCipherError&) {
            texts.emplace_back();
        }
    }
    return texts;
}

// The key is set here with no nonce, so its schedule is computed once for every box this context
// opens.
HistoryCipher::Context HistoryCipher::decryptionContext() const {
    Context context(EVP_CIPHER_CTX_new());
    if (!context || EVP_DecryptInit_ex(context.get(), algorithm_->aes256gcm.get(), nullptr,
                                       key_.bytes().data(), nullptr) != 1) {
        throw std::runtime_error(openSslReason("cannot prepare AES-GCM decryption"));
    }
    return context;
}

std::string HistoryCipher::openWith(EVP_CIPHER_CTX* context,
                                    std::span<const std::uint8_t> box) const {
    // Anything shorter than the 28 bytes of nonce and tag cannot be a box. Above INT_MAX the
    // length could not be passed to OpenSSL.
    if (box.size() < nonceSize + tagSize || box.size() > static_cast<std::size_t>(INT_MAX)) {
        throw HistoryCipherError::malformedBox();
    }
    const std::uint8_t* const nonce = box.data();
    const std::uint8_t* const ciphertext = nonce + nonceSize;
    // For example, a 40-byte box has 40 − 12 − 16 = 12 bytes of ciphertext, and the plaintext is
    // just as long.
    const std::size_t length = box.size() - nonceSize - tagSize;
    // OpenSSL takes the expected tag through a non-const pointer but only reads it.
    std::uint8_t tag[tagSize];
    std::copy_n(ciphertext + length, tagSize, tag);

    std::string text(length, '\0');
    auto* const plaintext = reinterpret_cast<std::uint8_t*>(text.data());
    int written = 0;
    // Setting only the nonce restarts the context for this box and keeps the key schedule.
    const bool ready =
        EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, nonce) == 1 &&
        (length == 0 || EVP_DecryptUpdate(context, plaintext, &written, ciphertext,
                                          static_cast<int>(length)) == 1) &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagSize), tag) == 1;
    // Final is where the tag is checked. On a mismatch the decrypted bytes are thrown away with
    // the exception, and the error queue is emptied so the failure leaves nothing behind for later
    // calls.
    if (!ready || EVP_DecryptFinal_ex(context, plaintext + written, &written) != 1) {
        ERR_clear_error();
        throw HistoryCipherError::authenticationFailed();
    }
    return UnicodeText::validUtf8(std::move(text));
}

}  // namespace parlo
