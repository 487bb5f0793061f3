/*
 * Runs tasks on the GUI thread by queueing calls to a private QObject. postAfter() records each
 * task under an id and queues the creation of a single-shot timer that later looks that id up;
 * cancel() only removes the id. close() deletes the QObject, which drops its queued calls and
 * timers. One mutex guards the context, the map and the id counter across threads.
 */
#include "app/QtMainQueue.hpp"

#include <QMetaObject>
#include <QTimer>
#include <utility>

namespace parlo {

QtMainQueue::QtMainQueue() : context_(std::make_unique<QObject>()) {}

QtMainQueue::~QtMainQueue() {
    close();
}

void QtMainQueue::post(Task task) {
    const std::lock_guard lock(mutex_);
    if (context_) {
        QMetaObject::invokeMethod(context_.get(), std::move(task), Qt::QueuedConnection);
    }
}

MainQueue::TaskId QtMainQueue::postAfter(std::chrono::milliseconds delay, Task task) {
    const std::lock_guard lock(mutex_);
    // An id is handed out even after close(), but the task is dropped.
    const TaskId id = nextId_++;
    if (!context_) {
        return id;
    }
    delayed_.emplace(id, std::move(task));
    // The timer must be made on the GUI thread; the context's death cancels it.
    QObject* context = context_.get();
    QMetaObject::invokeMethod(
        context,
        [this, context, id, delay] {
            // The timer is parented to the context, so close() destroys it before it fires.
            QTimer::singleShot(delay, context, [this, id] { runDelayed(id); });
        },
        Qt::QueuedConnection);
    return id;
}

void QtMainQueue::cancel(TaskId id) {
    const std::lock_guard lock(mutex_);
    delayed_.erase(id);
}

void QtMainQueue::close() {
    // Destroyed after the lock is released: a task's captures may post again.
    std::unique_ptr<QObject> context;
    std::unordered_map<TaskId, Task> delayed;
    {
        const std::lock_guard lock(mutex_);
        context = std::move(context_);
        delayed.swap(delayed_);
    }
}

// A task that was cancelled or dropped by close() is missing from the map. The task runs outside
// the lock so that it may post or cancel again.
void QtMainQueue::runDelayed(TaskId id) {
    Task task;
    {
        const std::lock_guard lock(mutex_);
        const auto found = delayed_.find(id);
        if (found == delayed_.end()) {
            return;  // cancelled
        }
        task = std::move(found->second);
        delayed_.erase(found);
    }
    task();
}

}  // namespace parlo
