#ifndef PARLO_CORE_UTIL_INTERRUPTIBLESLEEP_HPP
#define PARLO_CORE_UTIL_INTERRUPTIBLESLEEP_HPP

#include <chrono>
#include <stop_token>

namespace parlo {

// Sleeps for `duration` unless `stop` is requested first (or already was). True when the whole
// duration passed, false when the sleep was cut short.
bool sleepUnlessStopped(std::chrono::nanoseconds duration, std::stop_token stop);

}  // namespace parlo

#endif
