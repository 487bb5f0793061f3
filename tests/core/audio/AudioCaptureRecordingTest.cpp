// AudioCapture's own bring-up over a scripted audio input: device choice, recording, levels and
// conversion to 16 kHz mono.

#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/AudioCapture.hpp"
#include "core/audio/AudioCaptureError.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/FakeAudioInput.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using std::chrono::hours;

// The capture keeps at most 60 seconds, with a one-hour start deadline so the scripted input never
// times out.
class AudioCaptureRecording : public ::testing::Test {
  protected:
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings{dir / "defaults.json", logger};
    std::shared_ptr<test::FakeAudioInput> input = std::make_shared<test::FakeAudioInput>();
    AudioCapture capture{60, hours(1), input, settings};

    // Drains every level published so far without blocking, stopping at the first empty
    // `tryNext()`.
    std::vector<float> levels() {
        std::vector<float> values;
        while (auto level = capture.levelStream().tryNext()) {
            values.push_back(*level);
        }
        return values;
    }
};

TEST_F(AudioCaptureRecording, RecordsFragmentsAndKeepsThemAfterStopUntilTheNextStart) {
    capture.start();
    EXPECT_TRUE(input->push(std::vector<float>{0.1F, 0.2F}));
    EXPECT_TRUE(input->push(std::vector<float>{0.3F}));
    EXPECT_EQ(capture.snapshot(), (std::vector<float>{0.1F, 0.2F, 0.3F})) << "while recording";

    capture.stop();
    EXPECT_FALSE(input->isRunning());
    // After stop the input is not running and refuses pushes, so the recording stays as it was.
    EXPECT_FALSE(input->push(std::vector<float>{0.9F}));
    EXPECT_EQ(capture.snapshot(), (std::vector<float>{0.1F, 0.2F, 0.3F}));
    EXPECT_EQ(capture.snapshot().size(), 3U) << "snapshot does not empty the recording";

    capture.start();
    // Only a new start empties the recording; a snapshot alone does not.
    EXPECT_TRUE(capture.snapshot().empty()) << "a new start begins an empty recording";
}

TEST_F(AudioCaptureRecording, PublishesTheRootMeanSquareOfEachFragment) {
    capture.start();
    // 1024 zero samples give an RMS of 0.
    input->push(std::vector<float>(1024, 0.0F));
    // sqrt((0.36 + 0.64) / 2) = sqrt(0.5), about 0.7071.
    input->push(std::vector<float>{0.6F, -0.8F});
    input->push(std::vector<float>{});  // nothing to keep: no level either
    const std::vector<float> published = levels();
    ASSERT_EQ(published.size(), 2U);
    EXPECT_EQ(published[0], 0.0F);
    EXPECT_NEAR(published[1], std::sqrt(0.5F), 1e-6F);
}

// The preferred device is read again at each start; "" opens the default input.
TEST_F(AudioCaptureRecording, OpensThePreferredMicrophoneReadAtEveryStart) {
    capture.start();
    capture.stop();
    settings.set("preferredMicrophoneUID", "usb-mic");
    capture.start();
    capture.stop();
    // A non-string value falls back to "" as well.
    settings.set("preferredMicrophoneUID", 7);  // not a string: the default input
    capture.start();
    EXPECT_EQ(input->openedDevices(), (std::vector<std::string>{"", "usb-mic", ""}));
}

// A refused start throws and does not count as a start, so after a successful start the count is
// 1.
TEST_F(AudioCaptureRecording, AnInputThatRefusesToStartLeavesTheCaptureIdle) {
    input->setRefuseStart(true);
    EXPECT_THROW(capture.start(), std::runtime_error);
    input->setRefuseStart(false);
    capture.start();
    EXPECT_EQ(input->starts(), 1);
}

TEST_F(AudioCaptureRecording, AFormatWithoutConversionThrowsConverterUnavailable) {
    // Zero channels, a zero rate and a NaN rate all fail before the input is started.
    for (const AudioFormat format :
         {AudioFormat{16'000, 0}, AudioFormat{0, 1}, AudioFormat{std::nan(""), 2}}) {
        input->setFormat(format);
        try {
            capture.start();
            ADD_FAILURE() << "started with " << format.sampleRate << " Hz, " << format.channels;
        } catch (const AudioCaptureError& error) {
            EXPECT_EQ(error, AudioCaptureError::converterUnavailable());
        }
    }
    EXPECT_EQ(input->starts(), 0);
    // 16 kHz mono needs no conversion and starts.
    input->setFormat({16'000, 1});
    capture.start();
    EXPECT_EQ(input->starts(), 1);
}

// A 48 kHz stereo input with the same 440 Hz tone on both channels becomes 16 kHz mono of the same
// loudness.
TEST_F(AudioCaptureRecording, ConvertsOtherFormatsTo16kHzMono) {
    // The output should be a third as long as the input: 47 × 1024 = 48128 frames, about 16043
    // samples.
    input->setFormat({48'000, 2});
    capture.start();
    constexpr int fragmentFrames = 1024;
    constexpr int fragments = 47;  // about one second
    long frame = 0;
    for (int f = 0; f < fragments; ++f) {
        std::vector<float> stereo;
        for (int i = 0; i < fragmentFrames; ++i, ++frame) {
            const float sample =
                0.5F * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * frame / 48'000.0));
            stereo.push_back(sample);
            stereo.push_back(sample);
        }
        input->push(stereo);
    }
    const std::vector<float> recorded = capture.snapshot();
    const double expected = fragments * fragmentFrames / 3.0;
    // The 64-sample tolerance leaves room for the resampling filter's delay.
    EXPECT_NEAR(static_cast<double>(recorded.size()), expected, 64.0) << "filter delay only";

    const std::vector<float> published = levels();
    ASSERT_FALSE(published.empty());
    // A sine of amplitude 0.5 has an RMS of 0.5 / √2, about 0.354, so averaging two identical
    // channels must keep the loudness.
    EXPECT_NEAR(published.back(), 0.5F / std::sqrt(2.0F), 0.01F);
}

TEST(AudioCaptureCapacity, KeepsTheLastMaxSecondsOfARecording) {
    test::TempDir dir;
    CapturingLogger logger;
    UserDefaults settings(dir / "defaults.json", logger);
    auto input = std::make_shared<test::FakeAudioInput>();
    // The capture keeps 1 second, which is 16000 samples at 16 kHz.
    AudioCapture capture(1, hours(1), input, settings);
    capture.start();
    input->push(std::vector<float>(16'000, 0.25F));
    // The last 100 samples push out the oldest 100, so 15900 samples of 0.25 remain, followed by
    // 100 of 0.5.
    input->push(std::vector<float>(100, 0.5F));
    const std::vector<float> recorded = capture.snapshot();
    ASSERT_EQ(recorded.size(), 16'000U);
    EXPECT_EQ(recorded.front(), 0.25F);
    EXPECT_EQ(recorded.back(), 0.5F);
}

}  // namespace
}  // namespace parlo
