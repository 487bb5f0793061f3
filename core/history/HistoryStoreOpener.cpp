#include "core/history/HistoryStoreOpener.hpp"

#include <exception>

namespace parlo {

std::shared_ptr<HistoryStore> HistoryStoreOpener::store() {
    const std::lock_guard lock(mutex_);
    if (!store_) {
        try {
            store_ = std::make_shared<HistoryStore>(databaseFile_, keys_.loadOrCreateKey());
        } catch (const std::exception&) {
            return nullptr;  // history stays unavailable until a later call succeeds
        }
    }
    return store_;
}

}  // namespace parlo
