#ifndef PARLO_CORE_UTIL_CLOCK_HPP
#define PARLO_CORE_UTIL_CLOCK_HPP

#include <chrono>

namespace parlo {

// "Now" as a service, so that anything that stamps or schedules can run on a fake clock in tests.
class Clock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;
    using Duration = std::chrono::system_clock::duration;

    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

}  // namespace parlo

#endif
