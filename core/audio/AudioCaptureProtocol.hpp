#ifndef PARLO_CORE_AUDIO_AUDIOCAPTUREPROTOCOL_HPP
#define PARLO_CORE_AUDIO_AUDIOCAPTUREPROTOCOL_HPP

#include <vector>

#include "core/util/Channel.hpp"

namespace parlo {

// Records the microphone as mono float samples at 16,000 per second.
class AudioCaptureProtocol {
  public:
    static constexpr int sampleRate = 16'000;

    virtual ~AudioCaptureProtocol() = default;

    // Starts recording into an empty buffer; blocks until the input is up. Throws
    // AudioCaptureError when it cannot be brought up.
    virtual void start() = 0;
    // Stops recording; the captured samples stay available.
    virtual void stop() = 0;
    // Optional preparation so that the first start() is fast.
    virtual void prewarm() {}
    // Every sample captured since the last start().
    virtual std::vector<float> snapshot() = 0;
    // One loudness value per captured buffer while recording.
    virtual Channel<float>& levelStream() = 0;
};

}  // namespace parlo

#endif
