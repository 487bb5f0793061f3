// The state rules of AudioCapture, with its bring-up and tear-down replaced by scripted steps.

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/audio/AudioCapture.hpp"
#include "core/audio/AudioCaptureError.hpp"
#include "tests/support/Eventually.hpp"

namespace parlo {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

struct BringUpFailed : std::runtime_error {
    BringUpFailed() : std::runtime_error("bring-up failed") {}
};

// Scripted steps, shared with the watchdog's thread (which can outlive a test's capture).
struct Steps {
    enum class Mode { succeed, throwAtOnce, blockThenSucceed, blockThenThrow };

    std::atomic<Mode> mode{Mode::succeed};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> bringUps{0};
    std::atomic<int> tearDowns{0};

    void bringUp() {
        ++bringUps;
        switch (mode.load()) {
            case Mode::succeed:
                return;
            case Mode::throwAtOnce:
                throw BringUpFailed();
            case Mode::blockThenSucceed:
                released.wait();
                return;
            case Mode::blockThenThrow:
                released.wait();
                throw BringUpFailed();
        }
    }
};

AudioCapture makeCapture(const std::shared_ptr<Steps>& steps, milliseconds timeout) {
    return AudioCapture(
        60, timeout, [steps] { steps->bringUp(); }, [steps] { ++steps->tearDowns; });
}

bool throwsStartTimedOut(AudioCapture& capture) {
    try {
        capture.start();
    } catch (const AudioCaptureError& error) {
        return error.kind() == AudioCaptureError::Kind::startTimedOut;
    }
    return false;
}

TEST(AudioCaptureState, StartOnARunningCaptureReturnsAtOnceAndBringsNothingUpAgain) {
    auto steps = std::make_shared<Steps>();
    AudioCapture capture = makeCapture(steps, hours(1));
    capture.start();
    capture.start();
    EXPECT_EQ(steps->bringUps, 1);

    capture.stop();
    EXPECT_EQ(steps->tearDowns, 1);
    capture.start();
    EXPECT_EQ(steps->bringUps, 2);
}

TEST(AudioCaptureState, StopOnAnIdleCaptureTearsNothingDown) {
    auto steps = std::make_shared<Steps>();
    AudioCapture capture = makeCapture(steps, hours(1));
    capture.stop();
    capture.start();
    capture.stop();
    capture.stop();
    EXPECT_EQ(steps->tearDowns, 1);
}

TEST(AudioCaptureState, BringUpErrorIsRethrownAndTheNextStartTriesAgain) {
    auto steps = std::make_shared<Steps>();
    steps->mode = Steps::Mode::throwAtOnce;
    AudioCapture capture = makeCapture(steps, hours(1));
    EXPECT_THROW(capture.start(), BringUpFailed);
    EXPECT_THROW(capture.start(), BringUpFailed);
    EXPECT_EQ(steps->bringUps, 2);

    steps->mode = Steps::Mode::succeed;
    capture.start();
    capture.stop();
    EXPECT_EQ(steps->tearDowns, 1) << "a failed bring-up is not torn down";
}

TEST(AudioCaptureState, StartDuringASlowStartThrowsTimedOutAndLeavesTheStartAlone) {
    auto steps = std::make_shared<Steps>();
    steps->mode = Steps::Mode::blockThenSucceed;
    AudioCapture capture = makeCapture(steps, hours(1));
    std::thread first([&] { capture.start(); });
    ASSERT_TRUE(test::eventually([&] { return steps->bringUps == 1; }));

    EXPECT_TRUE(throwsStartTimedOut(capture));
    EXPECT_EQ(steps->bringUps, 1);
    capture.stop();  // still starting: nothing to stop
    EXPECT_EQ(steps->tearDowns, 0);

    steps->release.set_value();
    first.join();
    capture.start();  // running now
    EXPECT_EQ(steps->bringUps, 1);
    capture.stop();
    EXPECT_EQ(steps->tearDowns, 1);
}

// A bring-up that hangs past the deadline wedges the capture; when it finally returns, the
// capture recovers by itself. A late success is torn down (nobody records); a late failure is not.
TEST(AudioCaptureState, HungBringUpWedgesUntilItReturnsThenTheNextStartTriesAfresh) {
    for (const auto mode : {Steps::Mode::blockThenSucceed, Steps::Mode::blockThenThrow}) {
        const bool lateSuccess = mode == Steps::Mode::blockThenSucceed;
        auto steps = std::make_shared<Steps>();
        steps->mode = mode;
        AudioCapture capture = makeCapture(steps, milliseconds(10));

        EXPECT_TRUE(throwsStartTimedOut(capture));
        EXPECT_TRUE(throwsStartTimedOut(capture)) << "wedged: fails fast";
        capture.stop();
        EXPECT_EQ(steps->bringUps, 1);
        EXPECT_EQ(steps->tearDowns, 0);

        steps->mode = Steps::Mode::succeed;
        steps->release.set_value();
        ASSERT_TRUE(test::eventually([&] { return !throwsStartTimedOut(capture); }));
        // On a loaded machine a fresh start may itself miss the short deadline before one makes
        // it; each such start succeeds late and is torn down, so count those out.
        const int missed = steps->bringUps - 2;
        EXPECT_GE(missed, 0) << "the recovered start brings up afresh";
        EXPECT_EQ(steps->tearDowns, missed + (lateSuccess ? 1 : 0));
        capture.stop();
        EXPECT_EQ(steps->tearDowns, missed + (lateSuccess ? 2 : 1));
    }
}

TEST(AudioCaptureState, ReleasingARunningCaptureStopsIt) {
    auto steps = std::make_shared<Steps>();
    {
        AudioCapture capture = makeCapture(steps, hours(1));
        capture.start();
    }
    EXPECT_EQ(steps->tearDowns, 1);
}

}  // namespace
}  // namespace parlo
