#ifndef PARLO_CORE_APP_SERIALWORKER_HPP
#define PARLO_CORE_APP_SERIALWORKER_HPP

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace parlo {

// One background thread that runs jobs in the order they were posted. The dictation loop hands
// it the disk writes of a delivered dictation (history row, usage counts), so the text reaches
// the cursor without waiting for the disk, and the writes still land in dictation order.
class SerialWorker {
  public:
    SerialWorker();
    ~SerialWorker() { stop(); }
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    // Queues `job`; after stop() it runs at once on the caller's thread, so nothing is lost. An
    // exception that escapes a job ends only that job.
    void post(std::function<void()> job);
    // Blocks until every job posted so far has run.
    void waitUntilIdle();
    // Runs what is queued, then ends the thread.
    void stop();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once everything above exists
};

}  // namespace parlo

#endif
