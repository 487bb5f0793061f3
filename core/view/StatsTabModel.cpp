/*
 * Turns a usage summary into the Stats tab's text. groups makes one titled group for each of the
 * summary's three buckets, and figures fills each group with four formatted counts. The time saved
 * is estimated against typing at typingWordsPerMinute, and timeSaved spells it out.
 */
#include "core/view/StatsTabModel.hpp"

#include <cmath>
#include <cstdint>

namespace parlo {

std::array<StatsTabModel::Group, 3> StatsTabModel::groups(const UsageSummary& summary) {
    return {Group{"Today", figures(summary.today)},
            Group{"Last 7 days", figures(summary.last7Days)},
            Group{"All time", figures(summary.allTime)}};
}

std::array<StatsTabModel::Figure, 4> StatsTabModel::figures(const UsageBucket& bucket) {
    return {Figure{std::to_string(bucket.dictations), "dictations"},
            Figure{std::to_string(bucket.words), "words"},
            Figure{std::to_string(bucket.wordsPerMinute()), "WPM"},
            Figure{timeSaved(bucket.estimatedSecondsSaved(typingWordsPerMinute)), "time saved"}};
}

std::string StatsTabModel::timeSaved(double seconds) {
    // Halves away from zero; the estimate is never negative.
    const std::int64_t s = std::llround(seconds);
    // Under a minute, including zero, only seconds are shown: 0.4 rounds to 0 and gives "0s".
    if (s < 60) {
        return std::to_string(s) + "s";
    }
    if (s < 3600) {
        const std::int64_t rest = s % 60;
        // Example: 90 s gives 90 / 60 = 1 and rest 30, so "1m 30s"; 120 s has rest 0, so "2m".
        return std::to_string(s / 60) + "m" + (rest != 0 ? " " + std::to_string(rest) + "s" : "");
    }
    // Example: 7530 s gives 7530 / 3600 = 2 and (7530 / 60) % 60 = 125 % 60 = 5, so "2h 5m". The
    // leftover 30 seconds are dropped.
    const std::int64_t minutes = (s / 60) % 60;
    return std::to_string(s / 3600) + "h" +
           (minutes != 0 ? " " + std::to_string(minutes) + "m" : "");
}

}  // namespace parlo
