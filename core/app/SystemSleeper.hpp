#ifndef PARLO_CORE_APP_SYSTEMSLEEPER_HPP
#define PARLO_CORE_APP_SYSTEMSLEEPER_HPP

#include "core/app/Sleeper.hpp"

namespace parlo {

// Real pauses on the steady clock, so changing the wall clock neither stretches nor ends them.
class SystemSleeper final : public Sleeper {
  public:
    bool sleepFor(Clock::Duration duration, std::stop_token stop) override;
};

}  // namespace parlo

#endif
