/*
 * Stands in for an audio input whose audio thread is the test calling push(). start() stores the
 * handler, stop() drops it, and isRunning() is true only while a handler is held. One mutex guards
 * everything, so stop() cannot return while push() is delivering a fragment.
 */
#ifndef PARLO_TESTS_SUPPORT_FAKEAUDIOINPUT_HPP
#define PARLO_TESTS_SUPPORT_FAKEAUDIOINPUT_HPP

#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/audio/AudioInput.hpp"

namespace parlo::test {

// An audio input driven by the test: push() plays the part of the audio thread.
class FakeAudioInput final : public AudioInput {
  public:
    explicit FakeAudioInput(AudioFormat format = {}) : format_(format) {}

    bool isRunning() const override {
        const std::lock_guard lock(mutex_);
        return static_cast<bool>(handler_);
    }
    // Only records the device and returns the current format; a setFormat() call affects the next
    // open.
    AudioFormat open(std::string_view deviceUID) override {
        const std::lock_guard lock(mutex_);
        openedDevices_.emplace_back(deviceUID);
        return format_;
    }
    void start(FragmentHandler handler) override {
        const std::lock_guard lock(mutex_);
        // A refused start throws before the handler is stored, so neither starts_ nor isRunning()
        // changes.
        if (refuseStart_) {
            throw std::runtime_error("device busy");
        }
        handler_ = std::move(handler);
        ++starts_;
    }
    // Counts every call, even when nothing is running.
    void stop() override {
        const std::lock_guard lock(mutex_);
        handler_ = nullptr;
        ++stops_;
    }

    // Delivers one fragment if running; returns whether it was delivered.
    bool push(std::span<const float> fragment) {
        const std::lock_guard lock(mutex_);  // stop() waits for a fragment in delivery
        // A fragment pushed after stop() or before start() is dropped, and the false return tells
        // the test so.
        if (!handler_) {
            return false;
        }
        handler_(fragment);
        return true;
    }

    void setFormat(AudioFormat format) {
        const std::lock_guard lock(mutex_);
        format_ = format;
    }
    void setRefuseStart(bool refuse) {
        const std::lock_guard lock(mutex_);
        refuseStart_ = refuse;
    }
    std::vector<std::string> openedDevices() const {
        const std::lock_guard lock(mutex_);
        return openedDevices_;
    }
    int starts() const {
        const std::lock_guard lock(mutex_);
        return starts_;
    }
    int stops() const {
        const std::lock_guard lock(mutex_);
        return stops_;
    }

  private:
    mutable std::mutex mutex_;
    AudioFormat format_;
    FragmentHandler handler_;
    bool refuseStart_ = false;
    std::vector<std::string> openedDevices_;
    int starts_ = 0;
    int stops_ = 0;
};

}  // namespace parlo::test

#endif
