/*
 * A test sleeper whose waits end only when advance moves the fake clock or a stop is requested.
 * One mutex and one condition variable coordinate the sleeping threads with the test.
 */
#include "core/app/FakeSleeper.hpp"

namespace parlo {

bool FakeSleeper::sleepFor(Clock::Duration duration, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    const auto deadline = clock_.now() + duration;
    const auto entry = deadlines_.insert(deadline);
    changed_.notify_all();
    // The wait returns false on a stop request before the deadline; the notify_all after the
    // insert and the erase lets waitForSleepers and advance see the count change.
    const bool due = changed_.wait(lock, stop, [&] { return clock_.now() >= deadline; });
    deadlines_.erase(entry);
    changed_.notify_all();
    return due && !stop.stop_requested();
}

void FakeSleeper::advance(Clock::Duration by) {
    std::unique_lock lock(mutex_);
    clock_.advance(by);
    changed_.notify_all();
    // Blocks until every deadline at or before the new time has erased itself, so advance returns
    // only after those sleeps have woken.
    changed_.wait(lock, [&] { return deadlines_.empty() || *deadlines_.begin() > clock_.now(); });
}

void FakeSleeper::waitForSleepers(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return deadlines_.size() >= count; });
}

std::size_t FakeSleeper::sleepers() const {
    const std::lock_guard lock(mutex_);
    return deadlines_.size();
}

}  // namespace parlo
