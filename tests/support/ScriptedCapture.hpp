#ifndef PARLO_TESTS_SUPPORT_SCRIPTEDCAPTURE_HPP
#define PARLO_TESTS_SUPPORT_SCRIPTEDCAPTURE_HPP

#include <deque>
#include <mutex>
#include <vector>

#include "core/audio/AudioCaptureError.hpp"
#include "core/audio/AudioCaptureProtocol.hpp"

namespace parlo::test {

// A microphone that records what the test scripted: each start() takes the next scripted
// recording (or nothing), and can be told to fail like a capture that does not come up.
class ScriptedCapture final : public AudioCaptureProtocol {
  public:
    // The samples of the next recording not yet scripted.
    void script(std::vector<float> samples) {
        const std::lock_guard lock(mutex_);
        scripted_.push_back(std::move(samples));
    }
    void failStarts(bool fail) {
        const std::lock_guard lock(mutex_);
        failStarts_ = fail;
    }

    void start() override {
        const std::lock_guard lock(mutex_);
        ++starts_;
        if (failStarts_) {
            throw AudioCaptureError::startTimedOut();
        }
        recording_.clear();
        if (!scripted_.empty()) {
            recording_ = std::move(scripted_.front());
            scripted_.pop_front();
        }
    }
    void stop() override {
        const std::lock_guard lock(mutex_);
        ++stops_;
    }
    void prewarm() override {
        const std::lock_guard lock(mutex_);
        ++prewarms_;
    }
    std::vector<float> snapshot() override {
        const std::lock_guard lock(mutex_);
        return recording_;
    }
    Channel<float>& levelStream() override { return levels_; }

    int starts() const {
        const std::lock_guard lock(mutex_);
        return starts_;
    }
    int stops() const {
        const std::lock_guard lock(mutex_);
        return stops_;
    }
    int prewarms() const {
        const std::lock_guard lock(mutex_);
        return prewarms_;
    }

  private:
    mutable std::mutex mutex_;
    std::deque<std::vector<float>> scripted_;
    std::vector<float> recording_;
    bool failStarts_ = false;
    int starts_ = 0;
    int stops_ = 0;
    int prewarms_ = 0;
    Channel<float> levels_;
};

}  // namespace parlo::test

#endif
