#ifndef PARLO_CORE_UTIL_MANUALMAINQUEUE_HPP
#define PARLO_CORE_UTIL_MANUALMAINQUEUE_HPP

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "core/util/FakeClock.hpp"
#include "core/util/MainQueue.hpp"

namespace parlo {

// A main queue that runs only when the test says so, on the test's thread, with time taken from a
// FakeClock. Tasks may be posted from any thread.
class ManualMainQueue final : public MainQueue {
  public:
    explicit ManualMainQueue(FakeClock& clock);

    void post(Task task) override;
    TaskId postAfter(std::chrono::milliseconds delay, Task task) override;
    void cancel(TaskId id) override;

    // Runs every task that is due now, including tasks those tasks post for now. Returns how many
    // ran.
    std::size_t runReady();
    // Moves the clock forward by `by`, running each task at its due time, in due order.
    std::size_t advance(Clock::Duration by);
    std::size_t pendingCount() const;

  private:
    struct Entry {
        TaskId id;
        Clock::TimePoint due;
        Task task;
    };

    std::optional<Entry> takeEarliestDueBy(Clock::TimePoint limit);

    FakeClock& clock_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    TaskId nextId_ = 1;
};

}  // namespace parlo

#endif
