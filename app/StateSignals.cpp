/*
 * Gathers property changes reported on any thread into a mutex-guarded pending set and posts one
 * announce to the main queue per batch. The announce swaps the set out under the lock and emits
 * changed with it on the queue's thread.
 */
#include "app/StateSignals.hpp"

namespace parlo {

StateSignals::StateSignals(AppProperties& properties, MainQueue& queue)
    : properties_(properties), queue_(queue) {
    properties_.setObserver([this](AppProperty property) { collect(property); });
}

StateSignals::~StateSignals() {
    properties_.setObserver(nullptr);
}

void StateSignals::collect(AppProperty property) {
    const std::lock_guard lock(mutex_);
    // Only the first change after an announce posts one; later changes before it runs join the
    // same set, and a duplicate property is stored once.
    if (pending_.empty()) {
        queue_.post([this] { announce(); });
    }
    pending_.insert(property);
}

void StateSignals::announce() {
    std::set<AppProperty> properties;
    {
        const std::lock_guard lock(mutex_);
        properties.swap(pending_);
    }
    emit changed(properties);
}

}  // namespace parlo
