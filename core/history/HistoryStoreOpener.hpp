#ifndef PARLO_CORE_HISTORY_HISTORYSTOREOPENER_HPP
#define PARLO_CORE_HISTORY_HISTORYSTOREOPENER_HPP

#include <filesystem>
#include <memory>
#include <mutex>

#include "core/history/HistoryKeyStore.hpp"
#include "core/history/HistoryStore.hpp"
#include "core/util/SecretStore.hpp"

namespace parlo {

// Opens the history store the first time something needs it: the key from the keyring, then the
// database file. Once open, every call returns the same store for the life of the process.
// While the keyring or the file cannot be used, it returns nullptr without a message (history
// is then simply unavailable) and tries the whole sequence again on the next call. Safe from
// any thread; concurrent first calls open once.
class HistoryStoreOpener {
  public:
    HistoryStoreOpener(SecretStore& secrets, std::filesystem::path databaseFile)
        : keys_(secrets), databaseFile_(std::move(databaseFile)) {}

    std::shared_ptr<HistoryStore> store();

  private:
    HistoryKeyStore keys_;
    std::filesystem::path databaseFile_;
    std::mutex mutex_;
    std::shared_ptr<HistoryStore> store_;
};

}  // namespace parlo

#endif
