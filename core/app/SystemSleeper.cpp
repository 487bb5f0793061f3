/*
 * Hands each pause to sleepUnlessStopped with the caller's stop token.
 */
#include "core/app/SystemSleeper.hpp"

#include <utility>

#include "core/util/InterruptibleSleep.hpp"

namespace parlo {

bool SystemSleeper::sleepFor(Clock::Duration duration, std::stop_token stop) {
    return sleepUnlessStopped(duration, std::move(stop));
}

}  // namespace parlo
