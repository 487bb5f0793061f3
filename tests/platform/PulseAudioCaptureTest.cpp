// AudioCapture over PulseAudio, recording the virtual microphone of scripts/test-session.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/AudioCapture.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "platform/linux/PulseAudioInput.hpp"
#include "tests/platform/PulseTestSignals.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/MicFeeder.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using std::chrono::seconds;

class PulseAudioCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::haveTestSoundServer()) {
            GTEST_SKIP() << "needs the sound server of scripts/test-session";
        }
    }

    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings{dir / "defaults.json", logger};
};

// Records what the microphone plays, whichever way the device is named: the default, the exact
// source name, or a name no device has (which falls back to the default silently).
TEST_F(PulseAudioCapture, RecordsTheSamplesThatWerePlayed) {
    struct Case {
        const char* preferredMicrophoneUID;
        int seed;
    };
    for (const Case c : {Case{"", 1}, Case{"mic", 2}, Case{"no-such-microphone", 3}}) {
        settings.set("preferredMicrophoneUID", c.preferredMicrophoneUID);
        AudioCapture capture(60, seconds(30), std::make_shared<PulseAudioInput>(), settings);
        capture.prewarm();
        capture.start();
        const std::vector<std::int16_t> ramp = test::recognisableRamp(8000, c.seed);
        {
            // At a microphone's pace: as fast as taken, the silence after the ramp can fill the
            // minute the recording keeps before it stops, and push the ramp out.
            const test::MicFeeder feeder(ramp, test::MicFeeder::Pace::realTime);
            EXPECT_TRUE(test::eventually([&] {
                return test::containsSignal(capture.snapshot(), ramp);
            })) << "device \""
                << c.preferredMicrophoneUID << "\"";
        }
        capture.stop();
        EXPECT_TRUE(test::containsSignal(capture.snapshot(), ramp)) << "kept after stop";
    }
}

// Choosing the output's monitor proves that the name picks the device: nothing is played there,
// yet it delivers a steady stream of silence, which the silent virtual microphone never does.
TEST_F(PulseAudioCapture, AnExistingSourceNameIsUsed) {
    settings.set("preferredMicrophoneUID", "speakers.monitor");
    AudioCapture capture(60, seconds(30), std::make_shared<PulseAudioInput>(), settings);
    capture.start();
    ASSERT_TRUE(test::eventually([&] { return capture.snapshot().size() >= 4'000; }));
    capture.stop();
    const std::vector<float> recorded = capture.snapshot();
    EXPECT_TRUE(std::all_of(recorded.begin(), recorded.end(), [](float s) { return s == 0; }));
}

// A square wave of amplitude 0.5 has a level of exactly 0.5 in every fragment that lies inside it,
// and silence has level 0. The silence is the feeder's own, after the square, so whatever an
// earlier test left in the microphone does not decide it.
TEST_F(PulseAudioCapture, PublishesTheLevelOfEachFragment) {
    AudioCapture capture(60, seconds(30), std::make_shared<PulseAudioInput>(), settings);
    capture.start();
    std::vector<std::int16_t> square(16'000);
    for (std::size_t i = 0; i < square.size(); ++i) {
        square[i] = (i / 20) % 2 == 0 ? 16'384 : -16'384;
    }
    std::vector<float> levels;
    const auto read = [&] {
        while (auto level = capture.levelStream().tryNext()) {
            levels.push_back(*level);
        }
    };
    {
        const test::MicFeeder feeder(square);  // then silence while it lives
        EXPECT_TRUE(test::eventually([&] {
            read();
            return std::count(levels.begin(), levels.end(), 0.5F) >= 3;
        }));
        const std::size_t afterSquare = levels.size();
        EXPECT_TRUE(test::eventually([&] {
            read();
            return std::find(levels.begin() + static_cast<std::ptrdiff_t>(afterSquare),
                             levels.end(), 0.0F) != levels.end();
        })) << "no level 0 in the silence after the square";
    }
    capture.stop();
}

}  // namespace
}  // namespace parlo
