#ifndef PARLO_CORE_AUDIO_TIMEOUTREACHED_HPP
#define PARLO_CORE_AUDIO_TIMEOUTREACHED_HPP

#include <stdexcept>

namespace parlo {

// Thrown by runWithStartTimeout when its deadline passes before the operation finishes.
// AudioCapture turns it into AudioCaptureError::startTimedOut; it goes no further.
class TimeoutReached final : public std::runtime_error {
  public:
    TimeoutReached() : std::runtime_error("TimeoutReached") {}
};

}  // namespace parlo

#endif
