// The Stats tab's figures and its time-saved wording.

#include <string>

#include <gtest/gtest.h>

#include "core/view/StatsTabModel.hpp"

namespace parlo {
namespace {

using Figure = StatsTabModel::Figure;

// The seconds are rounded to the nearest whole second first, so 59.5 becomes 60 and shows as "1m".
// Zero seconds are dropped after minutes. From one hour up, seconds are never shown, so 3659 →
// "1h" and 3690 → "1h 1m". Hours are not folded into days: 90061 → "25h 1m".
TEST(StatsTabModel, TimeSavedInWholeSecondsMinutesOrHours) {
    struct Case {
        double seconds;
        std::string shown;
    };
    const Case cases[] = {
        {0, "0s"},    {0.49, "0s"},    {0.5, "1s"},       {59.4, "59s"},      {59.5, "1m"},
        {60, "1m"},   {90, "1m 30s"},  {3599, "59m 59s"}, {3599.5, "1h"},     {3600, "1h"},
        {3659, "1h"}, {3690, "1h 1m"}, {7199, "1h 59m"},  {90'061, "25h 1m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatsTabModel::timeSaved(c.seconds), c.shown) << c.seconds << " s";
    }
}

// A bucket is dictations, words, seconds spent dictating. WPM is words per dictated minute. In the
// last case, 98765 / 600 = 164.6, which rounds to 165. Typing takes 98765 × 1.5 = 148147.5 s, and
// 148147.5 − 36000 = 112147.5 s, which shows as "31h 9m".
TEST(StatsTabModel, FourFiguresPerBucketWithTimeSavedAgainstFortyWordsAMinute) {
    struct Case {
        UsageBucket bucket;
        std::array<Figure, 4> figures;
    };
    const Case cases[] = {
        {{}, {{{"0", "dictations"}, {"0", "words"}, {"0", "WPM"}, {"0s", "time saved"}}}},
        // 100 words take 150 s to type; 30 s were spent dictating them.
        {{3, 100, 30.0},
         {{{"3", "dictations"}, {"100", "words"}, {"200", "WPM"}, {"2m", "time saved"}}}},
        // Slower than typing: nothing saved, never a negative time.
        {{1, 10, 30.0},
         {{{"1", "dictations"}, {"10", "words"}, {"20", "WPM"}, {"0s", "time saved"}}}},
        {{1'234, 98'765, 36'000.0},
         {{{"1234", "dictations"}, {"98765", "words"}, {"165", "WPM"}, {"31h 9m", "time saved"}}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StatsTabModel::figures(c.bucket), c.figures) << c.bucket.words << " words";
    }
}

TEST(StatsTabModel, TheGroupsFollowTheSummaryInOrder) {
    // The summary's members are positional: today, last 7 days, all time.
    const UsageSummary summary{{1, 5, 3.0}, {2, 50, 30.0}, {7, 700, 600.0}};
    const auto groups = StatsTabModel::groups(summary);
    EXPECT_EQ(groups[0].title, "Today");
    EXPECT_EQ(groups[1].title, "Last 7 days");
    EXPECT_EQ(groups[2].title, "All time");
    EXPECT_EQ(groups[0].figures, StatsTabModel::figures(summary.today));
    EXPECT_EQ(groups[1].figures, StatsTabModel::figures(summary.last7Days));
    EXPECT_EQ(groups[2].figures, StatsTabModel::figures(summary.allTime));
}

}  // namespace
}  // namespace parlo
