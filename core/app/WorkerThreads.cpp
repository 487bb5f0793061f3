#include "core/app/WorkerThreads.hpp"

#include <utility>

namespace parlo {

void WorkerThreads::spawn(Work work) {
    const std::lock_guard lock(mutex_);
    if (stopped_) {
        return;
    }
    reapLocked();
    Worker& worker = workers_.emplace_back();
    ++running_;
    worker.thread = std::jthread([this, &worker, work = std::move(work)](std::stop_token stop) {
        try {
            work(stop);
        } catch (...) {
            // Each kind of work reports its own failures; one that slips through ends quietly.
        }
        const std::lock_guard done(mutex_);
        worker.finished = true;
        --running_;
        idle_.notify_all();
    });
}

void WorkerThreads::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
}

std::size_t WorkerThreads::running() const {
    const std::lock_guard lock(mutex_);
    return running_;
}

void WorkerThreads::stop() {
    std::list<Worker> workers;
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        workers.swap(workers_);
    }
    for (Worker& worker : workers) {
        worker.thread.request_stop();
    }
    // Joined here, while the entries the threads write to still exist.
    for (Worker& worker : workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

void WorkerThreads::reapLocked() {
    // A finished worker only has to leave its function; joining it is immediate.
    std::erase_if(workers_, [](Worker& worker) { return worker.finished; });
}

}  // namespace parlo
