#ifndef PARLO_CORE_UTIL_FAKECLOCK_HPP
#define PARLO_CORE_UTIL_FAKECLOCK_HPP

#include <mutex>

#include "core/util/Clock.hpp"

namespace parlo {

// A clock that only moves when told to. Safe to read from any thread.
class FakeClock final : public Clock {
  public:
    explicit FakeClock(TimePoint start = TimePoint{});

    TimePoint now() const override;
    void set(TimePoint time);
    void advance(Duration by);

  private:
    mutable std::mutex mutex_;
    TimePoint now_;
};

}  // namespace parlo

#endif
