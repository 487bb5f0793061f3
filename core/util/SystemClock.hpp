/*
 * Reads the real system clock on each call.
 */
#ifndef PARLO_CORE_UTIL_SYSTEMCLOCK_HPP
#define PARLO_CORE_UTIL_SYSTEMCLOCK_HPP

#include "core/util/Clock.hpp"

namespace parlo {

class SystemClock final : public Clock {
  public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace parlo

#endif
