/*
 * Loads the history key from the secret store, or creates and stores one when none exists, all
 * under one lock.
 */
#include "core/history/HistoryKeyStore.hpp"

#include <string>

#include "core/util/KeychainError.hpp"

namespace parlo {

HistoryKey HistoryKeyStore::loadOrCreateKey() {
    const std::lock_guard lock(mutex_);
    // A stored item of the wrong size is reported, not replaced. Only a missing item leads to a
    // new key.
    if (const auto stored = secrets_.read(service, account)) {
        if (auto key = HistoryKey::fromBytes(*stored)) {
            return *key;
        }
        throw KeychainError("the keyring item for the history key holds " +
                            std::to_string(stored->size()) + " bytes instead of " +
                            std::to_string(HistoryKey::size) + "; it was left unchanged");
    }
    // The key is written before it is returned, so no text is sealed with a key that was never
    // stored.
    HistoryKey key = HistoryKey::random();
    secrets_.write(service, account, key.bytes());
    return key;
}

}  // namespace parlo
