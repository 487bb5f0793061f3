#ifndef PARLO_CORE_HISTORY_HISTORYCIPHER_HPP
#define PARLO_CORE_HISTORY_HISTORYCIPHER_HPP

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/HistoryKey.hpp"

namespace parlo {

// AES-256-GCM over the UTF-8 bytes of one text, in the combined layout
// nonce (12 bytes) ‖ ciphertext (as long as the text) ‖ tag (16 bytes), without associated data.
// Every seal draws a fresh random nonce, so equal texts give unrelated boxes. Immutable and
// safe to use from several threads at once.
class HistoryCipher {
  public:
    static constexpr std::size_t nonceSize = 12;
    static constexpr std::size_t tagSize = 16;

    explicit HistoryCipher(HistoryKey key) : key_(std::move(key)) {}

    // Throws HistoryCipherError::sealFailed.
    std::vector<std::uint8_t> seal(std::string_view text) const;
    // Bytes that are not valid UTF-8 come back with U+FFFD in their place. Throws
    // HistoryCipherError::malformedBox or ::authenticationFailed.
    std::string open(std::span<const std::uint8_t> box) const;

  private:
    HistoryKey key_;
};

}  // namespace parlo

#endif
