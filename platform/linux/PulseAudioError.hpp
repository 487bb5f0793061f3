#ifndef PARLO_PLATFORM_LINUX_PULSEAUDIOERROR_HPP
#define PARLO_PLATFORM_LINUX_PULSEAUDIOERROR_HPP

#include <stdexcept>
#include <string>

namespace parlo {

// The sound server refused or failed a request; what() is PulseAudio's own message.
class PulseAudioError final : public std::runtime_error {
  public:
    explicit PulseAudioError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace parlo

#endif
