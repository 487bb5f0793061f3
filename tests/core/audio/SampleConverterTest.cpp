/*
 * Tests SampleConverter's output buffer sizing, its passthrough when the input already has the
 * target rate and one channel, and its stereo-to-mono mixing.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/SampleConverter.hpp"

namespace parlo {
namespace {

TEST(SampleConverter, OutputCapacityIsTheRatioPlus32ButNeverBelowTheInput) {
    struct Case {
        double target;
        std::uint32_t frames;
        double input;
        std::uint32_t capacity;
    };
    // E.g. 160 frames from 8 kHz to 16 kHz give 320 + 32 = 352; 1024 frames from 48 kHz give 341 +
    // 32 = 373, so the input's 1024 wins; zero frames still get 32.
    const std::vector<Case> cases = {
        {16'000, 1024, 48'000, 1024},  // 373 computed, the input's 1024 is larger
        {16'000, 160, 8'000, 352},     // 320 + 32
        {16'000, 1024, 16'000, 1056}, {16'000, 441, 44'100, 441}, {16'000, 0, 48'000, 32},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SampleConverter::outputCapacity(c.target, c.frames, c.input), c.capacity)
            << c.frames << " frames at " << c.input;
    }
}

TEST(SampleConverter, TheTargetFormatPassesThroughUnchanged) {
    SampleConverter converter({16'000, 1}, 16'000);
    EXPECT_TRUE(converter.isPassthrough());
    const std::vector<float> samples{0.5F, -0.25F, 1.5F};
    EXPECT_EQ(converter.convert(samples), samples);
}

TEST(SampleConverter, StereoIsMixedDownWithoutGainingLevel) {
    SampleConverter converter({16'000, 2}, 16'000);
    EXPECT_FALSE(converter.isPassthrough());
    std::vector<float> stereo;
    for (int i = 0; i < 512; ++i) {
        stereo.push_back(0.5F);
        stereo.push_back(0.5F);
    }
    // 512 interleaved pairs become 512 mono samples; two channels at 0.5 staying at 0.5 shows
    // averaging, not summing.
    const std::vector<float> mono = converter.convert(stereo);
    ASSERT_EQ(mono.size(), 512U);
    for (const float sample : mono) {
        ASSERT_NEAR(sample, 0.5F, 1e-6F);
    }
}

}  // namespace
}  // namespace parlo
