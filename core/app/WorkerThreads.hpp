#ifndef PARLO_CORE_APP_WORKERTHREADS_HPP
#define PARLO_CORE_APP_WORKERTHREADS_HPP

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <thread>

namespace parlo {

// Short-lived background work of the state (a rewrite, a file transcription, the model
// preparation), each on a thread of its own, so several may run at once. stop() asks them to stop
// and waits for them; nothing outlives the owner.
class WorkerThreads {
  public:
    using Work = std::function<void(std::stop_token)>;

    WorkerThreads() = default;
    ~WorkerThreads() { stop(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Starts `work` on a new thread; does nothing after stop(). An exception that escapes `work`
    // ends only that work.
    void spawn(Work work);
    // Blocks until no work is running.
    void waitUntilIdle();
    std::size_t running() const;
    // Requests every stop token and waits for all work to end.
    void stop();

  private:
    struct Worker {
        std::jthread thread;
        bool finished = false;
    };

    // With mutex_ held: joins the threads whose work has ended.
    void reapLocked();

    mutable std::mutex mutex_;
    std::condition_variable idle_;
    std::list<Worker> workers_;
    std::size_t running_ = 0;
    bool stopped_ = false;
};

}  // namespace parlo

#endif
