/*
 * Implements the first-come ordering behind read and write. Each Turn takes the next ticket under
 * the mutex and waits until that ticket is served. Its destructor then advances the served ticket
 * and wakes the waiters.
 */
#include "core/db/DatabaseQueue.hpp"

#include <stdexcept>

namespace parlo {

DatabaseQueue::DatabaseQueue(const std::filesystem::path& file)
    : database_(std::make_unique<Database>(file)) {}

DatabaseQueue::DatabaseQueue(std::unique_ptr<Database> database) : database_(std::move(database)) {}

std::unique_ptr<DatabaseQueue> DatabaseQueue::inMemory() {
    return std::unique_ptr<DatabaseQueue>(new DatabaseQueue(Database::inMemory()));
}

void DatabaseQueue::rollbackQuietly() noexcept {
    try {
        if (database_->isInTransaction()) {
            database_->execute("ROLLBACK");
        }
    } catch (...) {
        // SQLite has already rolled back when ROLLBACK itself fails; the original error is the
        // one worth reporting.
    }
}

DatabaseQueue::Turn::Turn(DatabaseQueue& queue) : queue_(queue) {
    std::unique_lock lock(queue_.mutex_);
    // A thread that already holds the turn would wait on its own ticket forever. This check runs
    // before a ticket is taken, so no ticket is left unserved that would block everyone after it.
    if (queue_.holder_ == std::this_thread::get_id()) {
        throw std::logic_error("the database queue was used from inside its own work");
    }
    const std::uint64_t ticket = queue_.nextTicket_++;
    queue_.turnEnded_.wait(lock, [&] { return queue_.servingTicket_ == ticket; });
    queue_.holder_ = std::this_thread::get_id();
}

DatabaseQueue::Turn::~Turn() {
    {
        const std::lock_guard lock(queue_.mutex_);
        queue_.holder_.reset();
        ++queue_.servingTicket_;
    }
    // Every waiter is woken because only the one holding the next ticket may go on, and notify_one
    // could wake a different one.
    queue_.turnEnded_.notify_all();
}

}  // namespace parlo
