/*
 * Keeps posted tasks in a mutex-guarded vector, each with its due time on the shared FakeClock,
 * and runs them only when the test calls runReady or advance. Each run first takes the earliest
 * due entry out under the lock and then calls it unlocked, so a task may post or cancel without
 * deadlocking on the non-recursive mutex.
 */
#include "core/util/ManualMainQueue.hpp"

#include <algorithm>
#include <utility>

namespace parlo {

ManualMainQueue::ManualMainQueue(FakeClock& clock) : clock_(clock) {}

void ManualMainQueue::post(Task task) {
    postAfter(std::chrono::milliseconds(0), std::move(task));
}

MainQueue::TaskId ManualMainQueue::postAfter(std::chrono::milliseconds delay, Task task) {
    const auto due = clock_.now() + delay;
    const std::lock_guard lock(mutex_);
    const TaskId id = nextId_++;
    entries_.push_back(Entry{id, due, std::move(task)});
    return id;
}

void ManualMainQueue::cancel(TaskId id) {
    const std::lock_guard lock(mutex_);
    // Unknown ids, and ids of tasks already taken to run, remove nothing.
    std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
}

std::optional<ManualMainQueue::Entry> ManualMainQueue::takeEarliestDueBy(Clock::TimePoint limit) {
    const std::lock_guard lock(mutex_);
    // Entries are kept in posting order, so the first minimum is also the first posted.
    const auto earliest =
        std::min_element(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.due < b.due; });
    if (earliest == entries_.end() || earliest->due > limit) {
        return std::nullopt;
    }
    Entry entry = std::move(*earliest);
    entries_.erase(earliest);
    return entry;
}

std::size_t ManualMainQueue::runReady() {
    std::size_t ran = 0;
    // The clock is read again on each pass, so a task that moves it also releases tasks due by the
    // new time.
    while (auto entry = takeEarliestDueBy(clock_.now())) {
        entry->task();
        ++ran;
    }
    return ran;
}

// Example: at 0 with tasks due at 10 ms and 30 ms, advance(20 ms) runs the first with the clock at
// 10, then leaves the clock at 20 and the second pending.
std::size_t ManualMainQueue::advance(Clock::Duration by) {
    const auto target = clock_.now() + by;
    std::size_t ran = runReady();
    while (auto entry = takeEarliestDueBy(target)) {
        // Never moves the clock back, because a task may already have set it later.
        if (entry->due > clock_.now()) {
            clock_.set(entry->due);
        }
        entry->task();
        ++ran;
        ran += runReady();
    }
    if (clock_.now() < target) {
        clock_.set(target);
    }
    return ran;
}

std::size_t ManualMainQueue::pendingCount() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace parlo
