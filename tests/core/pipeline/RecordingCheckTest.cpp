/*
 * Checks how RecordingCheck::judge sorts a sample buffer. Fewer than 4,000 samples is tooShort, a
 * level at or below 0.005 is silent, and anything louder is speech. Buffers built by `boundary`
 * sit exactly on the level threshold and just above it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/AudioCapture.hpp"
#include "core/pipeline/RecordingCheck.hpp"

namespace parlo {
namespace {

using Verdict = RecordingCheck::Verdict;

// 4,000 samples whose single-precision root mean square is exactly 0.005 with `last` at the end
// (0x1.61110cp-8), or just above it (0x1.6133d8p-8).
std::vector<float> boundary(float last) {
    // 3,999 samples at 0.005, with the last one set by the caller to land the level on or over the
    // threshold.
    std::vector<float> samples(4'000, 0.005F);
    samples.back() = last;
    return samples;
}

TEST(RecordingCheck, NeedsAQuarterSecondLouderThanNearSilence) {
    const auto exactly = boundary(0x1.61110cp-8F);
    const auto above = boundary(0x1.6133d8p-8F);
    // ASSERT, not EXPECT: if the level did not land where intended, the two boundary cases below
    // would test the wrong side.
    ASSERT_EQ(AudioCapture::level(exactly), 0.005F);
    ASSERT_GT(AudioCapture::level(above), 0.005F);

    struct Case {
        const char* name;
        std::vector<float> samples;
        Verdict verdict;
    };
    // An empty buffer is tooShort rather than silent, so length is judged before level; 4,000
    // zeros pass the length check and are then silent.
    const std::vector<Case> cases{
        {"nothing", {}, Verdict::tooShort},
        {"3,999 loud samples", std::vector<float>(3'999, 0.5F), Verdict::tooShort},
        {"4,000 loud samples", std::vector<float>(4'000, 0.5F), Verdict::speech},
        {"4,000 zeros", std::vector<float>(4'000, 0.0F), Verdict::silent},
        {"level exactly 0.005", exactly, Verdict::silent},
        {"level just above 0.005", above, Verdict::speech},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordingCheck::judge(c.samples), c.verdict) << c.name;
    }
}

}  // namespace
}  // namespace parlo
