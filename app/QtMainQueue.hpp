#ifndef PARLO_APP_QTMAINQUEUE_HPP
#define PARLO_APP_QTMAINQUEUE_HPP

#include <QObject>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/util/MainQueue.hpp"

namespace parlo {

// The GUI thread's event loop as the core's main queue. Tasks may be posted from any thread; they
// run on the thread that made the queue, in order. After close() (or the queue's end) pending and
// later tasks are dropped, so nothing runs against windows that are gone.
class QtMainQueue final : public MainQueue {
  public:
    QtMainQueue();  // on the GUI thread
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    void post(Task task) override;
    TaskId postAfter(std::chrono::milliseconds delay, Task task) override;
    void cancel(TaskId id) override;

    // GUI thread only.
    void close();

  private:
    void runDelayed(TaskId id);

    std::mutex mutex_;
    std::unique_ptr<QObject> context_;  // queued calls die with it
    std::unordered_map<TaskId, Task> delayed_;
    TaskId nextId_ = 1;
};

}  // namespace parlo

#endif
