#ifndef PARLO_CORE_APP_FAKESLEEPER_HPP
#define PARLO_CORE_APP_FAKESLEEPER_HPP

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>

#include "core/app/Sleeper.hpp"
#include "core/util/FakeClock.hpp"

namespace parlo {

// Pauses that end when a test moves the fake clock past them (or on a stop request), so loops
// that sleep for seconds run in no time, in a known order.
class FakeSleeper final : public Sleeper {
  public:
    explicit FakeSleeper(FakeClock& clock) : clock_(clock) {}

    bool sleepFor(Clock::Duration duration, std::stop_token stop) override;

    // Moves the clock forward and returns once every sleep that became due has woken up. Move
    // the clock here (not on the clock itself) for sleeps to notice.
    void advance(Clock::Duration by);
    // Blocks until at least `count` sleeps are waiting (the loops reached their pauses).
    void waitForSleepers(std::size_t count);
    std::size_t sleepers() const;

  private:
    FakeClock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::multiset<Clock::TimePoint> deadlines_;  // one per waiting sleep
};

}  // namespace parlo

#endif
