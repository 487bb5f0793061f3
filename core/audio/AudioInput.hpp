#ifndef PARLO_CORE_AUDIO_AUDIOINPUT_HPP
#define PARLO_CORE_AUDIO_AUDIOINPUT_HPP

#include <functional>
#include <span>
#include <string_view>

#include "core/audio/AudioFormat.hpp"

namespace parlo {

// A source of microphone audio (the sound server's record stream). AudioCapture drives it from
// one thread at a time: open() and start() from its bring-up, stop() from its tear-down.
class AudioInput {
  public:
    // Called on the input's own audio thread with each fragment, interleaved in the format
    // open() returned. It must not wait: it is the audio thread.
    using FragmentHandler = std::function<void(std::span<const float> interleaved)>;

    virtual ~AudioInput() = default;

    // Makes the first open() quicker; records nothing and must not block.
    virtual void prewarm() {}
    // Whether fragments are being delivered.
    virtual bool isRunning() const = 0;
    // Chooses the device whose identifier equals `deviceUID` exactly; an empty or unknown one
    // means the default input, silently. Returns the format its fragments will have. May block for
    // as long as the sound server takes to answer.
    virtual AudioFormat open(std::string_view deviceUID) = 0;
    // Starts delivering fragments of the opened device to `handler`. Throws when the input refuses
    // to start, and then leaves nothing running.
    virtual void start(FragmentHandler handler) = 0;
    // Stops delivering; once it returns, the handler is not called again.
    virtual void stop() = 0;
};

}  // namespace parlo

#endif
