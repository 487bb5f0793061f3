#ifndef PARLO_CORE_APP_LEVELRELAY_HPP
#define PARLO_CORE_APP_LEVELRELAY_HPP

#include <stop_token>

#include "core/app/AppProperties.hpp"
#include "core/app/SerialIndicator.hpp"
#include "core/audio/AudioCaptureProtocol.hpp"

namespace parlo {

// Feeds the microphone level to the state and the recording indicator while a recording is shown.
// Levels that arrive after the recording ended (the capture publishes from its own thread) are
// dropped, so they can neither reopen the indicator nor undo the level's reset.
class LevelRelay {
  public:
    LevelRelay(AppProperties& properties, SerialIndicator& indicator, AudioCaptureProtocol& capture)
        : properties_(properties), indicator_(indicator), capture_(capture) {}

    // Relays until `stop` is requested.
    void run(std::stop_token stop);
    void relay(float level);

  private:
    AppProperties& properties_;
    SerialIndicator& indicator_;
    AudioCaptureProtocol& capture_;
};

}  // namespace parlo

#endif
