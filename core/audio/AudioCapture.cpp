/*
 * Captures microphone audio into a ring buffer holding maxSeconds at the target sample rate, and
 * publishes a level for each batch of kept samples. start brings the input up under a timeout
 * through runWithStartTimeout. A state machine (idle, starting, running, wedged) under stateMutex
 * records whether a timed-out bring-up is still pending. All state lives in a Shared object held
 * by shared_ptr, so a bring-up and its completion callback can outlive the AudioCapture that
 * started them. The second constructor substitutes bring-up and tear-down functions and has no
 * input or settings.
 */
#include "core/audio/AudioCapture.hpp"

#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/audio/AudioCaptureError.hpp"
#include "core/audio/AudioRingBuffer.hpp"
#include "core/audio/SampleConverter.hpp"
#include "core/audio/StartWatchdog.hpp"
#include "core/audio/TimeoutReached.hpp"
#include "core/settings/UserDefaults.hpp"

namespace parlo {

namespace {

// wedged means a bring-up timed out and has not ended yet. start refuses until that late
// completion sets the state back to idle.
enum class State { idle, starting, running, wedged };

constexpr std::int64_t samplesPerSecond = static_cast<std::int64_t>(AudioCapture::targetSampleRate);

}  // namespace

struct AudioCapture::Shared {
    // maxSeconds is widened to int64 before multiplying, so a large limit cannot overflow int. The
    // buffer holds maxSeconds × targetSampleRate samples.
    Shared(int maxSeconds, std::chrono::milliseconds timeout,
           std::shared_ptr<AudioInput> audioInput, const UserDefaults* userDefaults,
           BringUp bringUp, TearDown tearDown)
        : buffer(std::int64_t{maxSeconds} * samplesPerSecond),
          startTimeout(timeout),
          bringUpOverride(std::move(bringUp)),
          tearDownOverride(std::move(tearDown)),
          settings(userDefaults),
          input(std::move(audioInput)) {}

    void bringUp(const std::string& deviceUID) {
        if (bringUpOverride) {
            bringUpOverride();
        } else {
            realBringUp(deviceUID);
        }
    }

    void realBringUp(const std::string& deviceUID) {
        // Without an input, or with one already running, there is nothing to bring up, and the
        // buffer keeps its contents.
        if (!input || input->isRunning()) {
            return;
        }
        const AudioFormat format = input->open(deviceUID);
        // The converter is replaced before the input starts, so the audio thread only sees the
        // converter for the format just opened.
        converter = std::make_unique<SampleConverter>(format, targetSampleRate);
        buffer.reset();  // every real start begins an empty recording
        input->start([this](std::span<const float> fragment) { processFragment(fragment); });
    }

    void tearDown() {
        if (tearDownOverride) {
            tearDownOverride();
        } else if (input) {
            input->stop();
        }
    }

    // On the audio thread: no waiting beyond the ring buffer's and the channel's short locks.
    void processFragment(std::span<const float> interleaved) {
        // Read once into a local, so the check and the calls use the same pointer. While it is
        // null, fragments are dropped.
        SampleConverter* const conversion = converter.get();
        if (conversion == nullptr) {
            return;
        }
        // Passthrough formats go straight to the buffer without a converted copy.
        if (conversion->isPassthrough()) {
            keep(interleaved);
        } else {
            keep(conversion->convert(interleaved));
        }
    }

    void keep(std::span<const float> samples) {
        // An empty batch sends no level, so the level stream carries exactly one value per
        // non-empty batch.
        if (samples.empty()) {
            return;
        }
        buffer.append(samples);
        levels.send(level(samples));
    }

    AudioRingBuffer buffer;
    Channel<float> levels;
    const std::chrono::milliseconds startTimeout;
    const BringUp bringUpOverride;
    const TearDown tearDownOverride;
    const UserDefaults* const settings;  // null when the bring-up is overridden
    // Replaced by each real bring-up before the input starts; read by the audio thread only.
    std::unique_ptr<SampleConverter> converter;

    std::mutex stateMutex;  // guards the two fields below, never held across a call out
    State state = State::idle;
    // An abandoned bring-up ended before start() got to mark the capture wedged.
    bool lateCompletionSeen = false;

    // Last, so that it goes first: its audio thread calls into the members above.
    const std::shared_ptr<AudioInput> input;
};

AudioCapture::AudioCapture(int maxSeconds, std::chrono::milliseconds startTimeout,
                           std::shared_ptr<AudioInput> input, const UserDefaults& settings)
    : shared_(std::make_shared<Shared>(maxSeconds, startTimeout, std::move(input), &settings,
                                       BringUp{}, TearDown{})) {}

AudioCapture::AudioCapture(int maxSeconds, std::chrono::milliseconds startTimeout, BringUp bringUp,
                           TearDown tearDown)
    : shared_(std::make_shared<Shared>(maxSeconds, startTimeout, nullptr, nullptr,
                                       std::move(bringUp), std::move(tearDown))) {}

AudioCapture::~AudioCapture() {
    stop();
}

void AudioCapture::start() {
    {
        const std::lock_guard lock(shared_->stateMutex);
        // A call made while a bring-up is pending, or while an abandoned one has not yet ended,
        // gets the timeout error at once instead of starting a second bring-up.
        switch (shared_->state) {
            case State::running:
                return;
            case State::starting:
            case State::wedged:
                throw AudioCaptureError::startTimedOut();
            case State::idle:
                shared_->state = State::starting;
                // Reset for each attempt, so that only this attempt's completion callback can set
                // it.
                shared_->lateCompletionSeen = false;
                break;
        }
    }
    const auto setState = [this](State state) {
        const std::lock_guard lock(shared_->stateMutex);
        shared_->state = state;
    };
    try {
        std::string deviceUID;
        // The device is read only on the real path. An unset preference gives an empty UID, which
        // is passed to open as is.
        if (!shared_->bringUpOverride && shared_->settings != nullptr) {
            deviceUID = shared_->settings->string("preferredMicrophoneUID").value_or("");
        }
        // Both functions capture shared_ by value, so Shared stays alive if the bring-up runs past
        // the timeout.
        runWithStartTimeout(
            shared_->startTimeout, [shared = shared_, deviceUID] { shared->bringUp(deviceUID); },
            [shared = shared_](bool succeeded) {
                // Handles a bring-up that ends after being abandoned. A successful one is torn
                // down. If start already marked the capture wedged, the state returns to idle;
                // otherwise the flag tells start not to wedge it.
                if (succeeded) {
                    shared->tearDown();  // nobody is recording
                }
                const std::lock_guard lock(shared->stateMutex);
                if (shared->state == State::wedged) {
                    shared->state = State::idle;
                } else {
                    shared->lateCompletionSeen = true;
                }
            });
    } catch (const TimeoutReached&) {
        {
            const std::lock_guard lock(shared_->stateMutex);
            // If the abandoned bring-up finished between the timeout and this lock, the flag is
            // set and the capture goes straight back to idle. Otherwise it stays wedged until the
            // completion arrives.
            shared_->state = shared_->lateCompletionSeen ? State::idle : State::wedged;
        }
        throw AudioCaptureError::startTimedOut();
    } catch (...) {
        // Any other failure, such as an exception from open, returns the state to idle so the next
        // start can try again, and the error propagates.
        setState(State::idle);
        throw;
    }
    setState(State::running);
}

void AudioCapture::stop() {
    {
        const std::lock_guard lock(shared_->stateMutex);
        // Idle, starting and wedged captures return without touching the input, so the
        // destructor's stop does nothing after a failed start.
        if (shared_->state != State::running) {
            return;
        }
        // The state changes under the lock, but tearDown runs after the lock is released, keeping
        // stateMutex clear of calls out.
        shared_->state = State::idle;
    }
    shared_->tearDown();
}

void AudioCapture::prewarm() {
    if (shared_->input) {
        shared_->input->prewarm();
    }
}

std::vector<float> AudioCapture::snapshot() {
    // stop does not reset the buffer, only a real bring-up does, so a snapshot between recordings
    // still sees the last recording's samples.
    return shared_->buffer.snapshot();
}

Channel<float>& AudioCapture::levelStream() {
    return shared_->levels;
}

// Root mean square of the samples. For example, 0.6 and -0.8 give squares summing to 1.0; divided
// by 2 that is 0.5, whose root is about 0.707. An empty span returns 0 instead of dividing by
// zero.
float AudioCapture::level(std::span<const float> samples) {
    if (samples.empty()) {
        return 0.0F;
    }
    float sumOfSquares = 0.0F;
    for (const float sample : samples) {
        sumOfSquares += sample * sample;
    }
    return std::sqrt(sumOfSquares / static_cast<float>(samples.size()));
}

}  // namespace parlo
