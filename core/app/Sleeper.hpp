#ifndef PARLO_CORE_APP_SLEEPER_HPP
#define PARLO_CORE_APP_SLEEPER_HPP

#include <stop_token>

#include "core/util/Clock.hpp"

namespace parlo {

// The pauses of the background loops (permission retries, polls, the restart delay), as a
// service, so that a stop request ends them at once and tests can move time by hand.
class Sleeper {
  public:
    virtual ~Sleeper() = default;

    // Waits `duration`; false, at once, when `stop` is (or becomes) requested.
    virtual bool sleepFor(Clock::Duration duration, std::stop_token stop) = 0;
};

}  // namespace parlo

#endif
