#ifndef PARLO_CORE_UTIL_MAINQUEUE_HPP
#define PARLO_CORE_UTIL_MAINQUEUE_HPP

#include <chrono>
#include <cstdint>
#include <functional>

namespace parlo {

// The GUI thread as seen from the core: work posted here runs there, one task at a time, in order.
// The application implements it with its event loop; tests use ManualMainQueue.
class MainQueue {
  public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t;

    virtual ~MainQueue() = default;

    virtual void post(Task task) = 0;
    // The returned id cancels the task as long as it has not started.
    virtual TaskId postAfter(std::chrono::milliseconds delay, Task task) = 0;
    virtual void cancel(TaskId id) = 0;
};

}  // namespace parlo

#endif
