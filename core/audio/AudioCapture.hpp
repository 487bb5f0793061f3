#ifndef PARLO_CORE_AUDIO_AUDIOCAPTURE_HPP
#define PARLO_CORE_AUDIO_AUDIOCAPTURE_HPP

#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/audio/AudioCaptureProtocol.hpp"
#include "core/audio/AudioInput.hpp"
#include "core/util/Channel.hpp"

namespace parlo {

class UserDefaults;

// Records the microphone for one dictation at a time into a ring buffer of `maxSeconds`, as mono
// floats at 16 kHz, publishing one loudness level per fragment.
//
// Bringing the input up can hang (a sound server that never answers), so start() runs it under
// runWithStartTimeout: past `startTimeout` it throws AudioCaptureError::startTimedOut and the
// capture stays "wedged", failing every start() at once, until the abandoned bring-up returns;
// the first start() after that tries afresh.
//
// start(), stop(), snapshot() come from one caller thread; the bring-up runs on the watchdog's
// thread and fragments arrive on the input's audio thread.
class AudioCapture final : public AudioCaptureProtocol {
  public:
    using BringUp = std::function<void()>;
    using TearDown = std::function<void()>;

    static constexpr double targetSampleRate = 16'000.0;

    // Records from `input`, choosing the device that the `preferredMicrophoneUID` setting names
    // afresh at every start. `settings` must outlive the capture.
    AudioCapture(int maxSeconds, std::chrono::milliseconds startTimeout,
                 std::shared_ptr<AudioInput> input, const UserDefaults& settings);
    // A capture whose bring-up and tear-down are the given steps instead of an input's.
    AudioCapture(int maxSeconds, std::chrono::milliseconds startTimeout, BringUp bringUp,
                 TearDown tearDown);
    // Stops a running recording, so that no fragment arrives after the capture is gone.
    ~AudioCapture() override;
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    void start() override;
    void stop() override;
    void prewarm() override;
    std::vector<float> snapshot() override;
    // The same channel for the capture's whole life; never closed.
    Channel<float>& levelStream() override;

    // Root mean square of `samples`, in single precision; 0 for none.
    static float level(std::span<const float> samples);

  private:
    struct Shared;

    std::shared_ptr<Shared> shared_;  // also held by a bring-up that outlives its deadline
};

}  // namespace parlo

#endif
