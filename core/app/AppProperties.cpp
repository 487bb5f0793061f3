/*
 * Keeps the observer behind its own lock and reports each changed property, in order, once the
 * values' lock is released.
 */
#include "core/app/AppProperties.hpp"

namespace parlo {

void AppProperties::setObserver(Observer observer) {
    auto shared = observer ? std::make_shared<const Observer>(std::move(observer)) : nullptr;
    const std::lock_guard lock(observerMutex_);
    observer_ = std::move(shared);
}

void AppProperties::notify(const std::vector<AppProperty>& changed) const {
    if (changed.empty()) {
        return;
    }
    std::shared_ptr<const Observer> observer;
    {
        const std::lock_guard lock(observerMutex_);
        // Copying the pointer lets the observer run outside this lock, so a callback may itself
        // call setObserver.
        observer = observer_;
    }
    if (observer) {
        for (const AppProperty property : changed) {
            (*observer)(property);
        }
    }
}

}  // namespace parlo
