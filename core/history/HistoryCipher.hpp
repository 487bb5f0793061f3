#ifndef PARLO_CORE_HISTORY_HISTORYCIPHER_HPP
#define PARLO_CORE_HISTORY_HISTORYCIPHER_HPP

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/HistoryKey.hpp"

struct evp_cipher_ctx_st;  // OpenSSL's EVP_CIPHER_CTX

namespace parlo {

// AES-256-GCM over the UTF-8 bytes of one text, in the combined layout
// nonce (12 bytes) ‖ ciphertext (as long as the text) ‖ tag (16 bytes), without associated data.
// Every seal draws a fresh random nonce, so equal texts give unrelated boxes. Immutable and
// safe to use from several threads at once.
class HistoryCipher {
  public:
    static constexpr std::size_t nonceSize = 12;
    static constexpr std::size_t tagSize = 16;

    explicit HistoryCipher(HistoryKey key);

    // Throws HistoryCipherError::sealFailed.
    std::vector<std::uint8_t> seal(std::string_view text) const;
    // Bytes that are not valid UTF-8 come back with U+FFFD in their place. Throws
    // HistoryCipherError::malformedBox or ::authenticationFailed.
    std::string open(std::span<const std::uint8_t> box) const;
    // Opens many boxes, faster than one by one (the key is prepared once); nullopt for each box
    // that cannot be opened.
    std::vector<std::optional<std::string>> openEach(
        std::span<const std::span<const std::uint8_t>> boxes) const;

  private:
    struct Algorithm;
    struct ContextFree {
        void operator()(evp_cipher_ctx_st* context) const;
    };
    using Context = std::unique_ptr<evp_cipher_ctx_st, ContextFree>;

    Context decryptionContext() const;
    std::string openWith(evp_cipher_ctx_st* context, std::span<const std::uint8_t> box) const;

    HistoryKey key_;
    // Looked up once: finding the implementation again for every text would cost more than
    // the encryption of a typical dictation.
    std::shared_ptr<const Algorithm> algorithm_;
};

}  // namespace parlo

#endif
