/*
 * Creates history keys from random bytes or from 32 stored bytes, and wipes a key's bytes when it
 * is destroyed.
 */
#include "core/history/HistoryKey.hpp"

#include <algorithm>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace parlo {

HistoryKey HistoryKey::random() {
    HistoryKey key;
    if (RAND_bytes(key.bytes_.data(), static_cast<int>(key.bytes_.size())) != 1) {
        throw std::runtime_error("the random source gave no key");
    }
    return key;
}

std::optional<HistoryKey> HistoryKey::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != size) {
        return std::nullopt;
    }
    HistoryKey key;
    std::copy(bytes.begin(), bytes.end(), key.bytes_.begin());
    return key;
}

HistoryKey::~HistoryKey() {
    // OPENSSL_cleanse overwrites the bytes in a way the compiler cannot drop as a dead store.
    OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

}  // namespace parlo
