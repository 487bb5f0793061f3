#ifndef PARLO_CORE_HISTORY_HISTORYKEYSTORE_HPP
#define PARLO_CORE_HISTORY_HISTORYKEYSTORE_HPP

#include <mutex>
#include <string_view>

#include "core/history/HistoryKey.hpp"
#include "core/util/SecretStore.hpp"

namespace parlo {

// Keeps the history key in the system keyring and nowhere else: not in a file, not in the
// settings, not in a log, so a copy of the user's data folder reveals no dictated text.
class HistoryKeyStore {
  public:
    static constexpr std::string_view service = "Parlo";
    static constexpr std::string_view account = "history-encryption-key";

    explicit HistoryKeyStore(SecretStore& secrets) : secrets_(secrets) {}

    // The stored key, or a new random one that is stored first. Throws KeychainError when the
    // keyring cannot be used (no Secret Service, a locked keyring), and also when the stored
    // item is not a 32-byte key: replacing it would make every record sealed with it unreadable,
    // so it is left for the user to sort out. Calls from several threads are served one at a
    // time, so a process never creates two keys.
    HistoryKey loadOrCreateKey();

  private:
    SecretStore& secrets_;
    std::mutex mutex_;
};

}  // namespace parlo

#endif
