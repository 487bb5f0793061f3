/*
 * Splits a loop over [0, count) into parts that the calling thread and the workers claim one at a
 * time from a shared counter under mutex_. parallelFor publishes the loop and bumps generation_,
 * which wakes the workers. Each worker and the caller then run runParts until no part is left. The
 * caller waits for finishedParts_ to reach partCount_ before it clears body_ and rethrows any
 * stored exception. Both kinds of wait spin first and then fall back to a condition variable.
 */
#include "core/whisper/ThreadPool.hpp"

#include <algorithm>
#include <chrono>

#include <immintrin.h>

namespace parlo {
namespace {

constexpr auto kSpin = std::chrono::microseconds(100);

// Spins until `done` holds or kSpin has passed; returns whether it holds.
template <typename Done>
bool spinFor(Done done) {
    // The clock is read only once per 16 checks. The last check after the deadline catches a
    // change made during the final pause.
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (true) {
        for (int i = 0; i < 16; ++i) {
            if (done()) {
                return true;
            }
            _mm_pause();
        }
        if (std::chrono::steady_clock::now() > until) {
            return done();
        }
    }
}

}  // namespace

ThreadPool::ThreadPool(std::size_t threads) {
    if (threads == 0) {
        // hardware_concurrency may return 0, so at least the caller's own thread remains.
        threads = std::max(1u, std::thread::hardware_concurrency());
    }
    for (std::size_t i = 1; i < threads; ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

ThreadPool::~ThreadPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Workers leave their wait once stopping_ is set. The jthreads in workers_ are joined when
    // that member is destroyed, after this body.
    wake_.notify_all();
}

void ThreadPool::parallelFor(std::size_t count, const Body& body, std::size_t grain) {
    if (count == 0) {
        return;
    }
    const std::size_t parts =
        std::min(size(), std::max<std::size_t>(1, count / std::max<std::size_t>(1, grain)));
    if (parts <= 1) {
        body(0, count);
        return;
    }
    const std::lock_guard loopLock(loopMutex_);
    {
        const std::lock_guard lock(mutex_);
        body_ = &body;
        count_ = count;
        partCount_ = parts * 4 <= count ? parts * 4 : parts;  // a little slack for uneven cores
        partSize_ = (count + partCount_ - 1) / partCount_;
        // Recomputing drops parts that would be empty: count 100 on 8 threads asks for 32 parts of
        // size 4, which cover 100 in just 25.
        partCount_ = (count + partSize_ - 1) / partSize_;
        nextPart_ = 0;
        finishedParts_ = 0;
        error_ = nullptr;
        ++generation_;
    }
    wake_.notify_all();
    runParts();
    const std::size_t started = partCount_;  // this thread set it
    spinFor([&] { return finishedParts_.load(std::memory_order_acquire) == started; });
    std::unique_lock lock(mutex_);
    // Waiting for every part, not just the caller's own, keeps body alive until no worker is still
    // running it.
    done_.wait(lock, [&] { return finishedParts_ == partCount_; });
    body_ = nullptr;
    if (error_) {
        std::rethrow_exception(error_);
    }
}

void ThreadPool::runParts() {
    std::unique_lock lock(mutex_);
    while (body_ != nullptr && nextPart_ < partCount_) {
        const std::size_t part = nextPart_++;
        const Body& body = *body_;
        const std::size_t begin = part * partSize_;
        const std::size_t end = std::min(count_, begin + partSize_);
        lock.unlock();
        std::exception_ptr error;
        try {
            body(begin, end);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (error && !error_) {
            error_ = error;
        }
        if (++finishedParts_ == partCount_) {
            done_.notify_all();
        }
    }
}

void ThreadPool::work() {
    std::size_t seen = 0;
    while (true) {
        spinFor([&] { return generation_.load(std::memory_order_acquire) != seen; });
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) {
                return;
            }
            // Taking the current generation skips any loops that finished before this worker woke.
            seen = generation_;
        }
        runParts();
    }
}

}  // namespace parlo
