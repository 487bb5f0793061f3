/*
 * Runs posted jobs one at a time on a single thread, in posting order. post appends under the
 * mutex, run pops each job and executes it with the mutex released, and the condition variable
 * wakes both the worker and waitUntilIdle. busy_ covers the job in flight, so idle means an empty
 * queue and no running job.
 */
#include "core/app/SerialWorker.hpp"

#include <utility>

namespace parlo {
namespace {

void runQuietly(const std::function<void()>& job) {
    try {
        job();
    } catch (...) {
        // Each job reports its own failures; one that slips through ends quietly.
    }
}

}  // namespace

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

void SerialWorker::post(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        if (!stopping_) {
            jobs_.push_back(std::move(job));
            changed_.notify_all();
            return;
        }
    }
    // Runs outside the lock, so a job that posts again cannot deadlock.
    runQuietly(job);
}

void SerialWorker::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SerialWorker::stop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void SerialWorker::run() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) {
            return;  // stopping, and everything queued has run
        }
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Released while the job runs, so post and waitUntilIdle are not blocked by it.
        lock.unlock();
        runQuietly(job);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace parlo
