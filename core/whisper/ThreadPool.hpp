#ifndef PARLO_CORE_WHISPER_THREADPOOL_HPP
#define PARLO_CORE_WHISPER_THREADPOOL_HPP

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace parlo {

// A fixed set of worker threads that split loops with the calling thread. One loop runs at a
// time; parallelFor blocks until every part has finished and rethrows the first exception.
// Decoding a token runs dozens of short loops a few microseconds apart, less than it takes to
// wake a sleeping thread: so a worker, and a caller waiting for its parts, first spin for a
// moment before they sleep.
class ThreadPool {
  public:
    using Body = std::function<void(std::size_t begin, std::size_t end)>;

    // `threads` counts the caller; 0 means one per processor.
    explicit ThreadPool(std::size_t threads = 0);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    std::size_t size() const { return workers_.size() + 1; }

    // Runs body over [0, count) in contiguous parts of at least `grain` items.
    void parallelFor(std::size_t count, const Body& body, std::size_t grain = 1);

  private:
    void work();
    void runParts();

    std::vector<std::jthread> workers_;
    std::mutex loopMutex_;  // one loop at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const Body* body_ = nullptr;
    std::size_t count_ = 0;
    std::size_t partSize_ = 0;
    std::size_t nextPart_ = 0;
    std::size_t partCount_ = 0;
    std::atomic<std::size_t> finishedParts_ = 0;  // written under mutex_, read by spinners
    std::atomic<std::size_t> generation_ = 0;     // likewise
    std::exception_ptr error_;
    bool stopping_ = false;
};

}  // namespace parlo

#endif
