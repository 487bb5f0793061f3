/*
 * Tests that UsageStatsStore adds up dictations, words and seconds per local calendar day and
 * keeps them as JSON Data under one defaults key. Each fixture owns a temporary folder, a
 * UserDefaults file in it and a store built on those defaults. This lets tests write raw bytes
 * behind the store with storeRaw and read them back with storedJson. Summaries are asked for at a
 * given time and split into today, the last seven days and all time, and unreadable stored values
 * read as no counts. UsageBucket's rate arithmetic and DayKey's date parsing are checked at the
 * end.
 */
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/settings/UserDefaults.hpp"
#include "core/stats/DayKey.hpp"
#include "core/stats/UsageStatsStore.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

// Days are local calendar days, so the tests pin a time zone with a daylight-saving change.
class UsageStatsStoreTest : public ::testing::Test {
  protected:
    // Declared first, so the zone is in force before any other member is built and until after all
    // of them are destroyed.
    test::ScopedTimeZone zone{"Europe/Berlin"};

    void storeRaw(const std::string& json) {
        // Stores the text as Data bytes, the form the store reads; the same text set as a string
        // reads as no counts.
        defaults.set(UsageStatsStore::key, SettingsValue::Data(json.begin(), json.end()));
    }
    nlohmann::json storedJson() const {
        const auto data = defaults.data(UsageStatsStore::key);
        // A missing key gives a null json; text that is not JSON makes parse throw and fails the
        // test.
        return data ? nlohmann::json::parse(data->begin(), data->end()) : nlohmann::json();
    }

    test::TempDir dir;
    CapturingLogger logger;
    // Members are built in declaration order: dir before defaults, defaults before stats, since
    // each is made from the one before.
    UserDefaults defaults{dir / "defaults.json", logger};
    UsageStatsStore stats{defaults};

  private:
};

TEST_F(UsageStatsStoreTest, RecordsAddUpPerLocalDayInTheStoredFormat) {
    // Two records on one day add up: 2 dictations, 10 + 10 = 20 words, 4.5 + 4.5 = 9.0 seconds.
    stats.record(10, 4.5, test::localTime(2024, 3, 30, 9));
    stats.record(10, 4.5, test::localTime(2024, 3, 30, 18));

    EXPECT_EQ(stats.summary(test::localTime(2024, 3, 30, 20)).today, (UsageBucket{2, 20, 9.0}));
    const auto json = storedJson();
    ASSERT_EQ(json.size(), 1u);
    const auto& day = json.at("2024-03-30");
    // Counts must be stored as JSON integers, not as doubles.
    EXPECT_TRUE(day.at("dictations").is_number_integer());
    EXPECT_TRUE(day.at("words").is_number_integer());
    EXPECT_EQ(day.at("seconds").get<double>(), 9.0);
    EXPECT_FALSE(defaults.string(UsageStatsStore::key).has_value());  // Data, not a string
}

TEST_F(UsageStatsStoreTest, LocalMidnightSeparatesDays) {
    // One second apart across local midnight, so the two records land under two day keys.
    stats.record(1, 1.0, test::localTime(2024, 3, 30, 23, 59, 59));
    stats.record(2, 1.0, test::localTime(2024, 3, 31, 0, 0, 0));

    const auto json = storedJson();
    EXPECT_EQ(json.at("2024-03-30").at("words"), 1);
    EXPECT_EQ(json.at("2024-03-31").at("words"), 2);
    EXPECT_EQ(stats.summary(test::localTime(2024, 3, 31, 0, 0, 1)).today.words, 2);
}

// 2024-03-31 is 23 hours long in Berlin; the window is still seven calendar days.
TEST_F(UsageStatsStoreTest, SevenDayWindowIsTodayAndTheSixCalendarDaysBefore) {
    const auto now = test::localTime(2024, 3, 31, 1, 30);
    stats.record(1, 1.0, now);
    // From 31 March, 25 March 00:00:00 is the first second inside the window and 24 March 23:59:59
    // the last second outside it.
    stats.record(10, 1.0, test::localTime(2024, 3, 25, 0, 0, 0));  // six days ago, first second
    stats.record(100, 1.0,
                 test::localTime(2024, 3, 24, 23, 59, 59));  // seven days ago, last second
    auto json = storedJson();
    // A key that is not a date, written straight into the stored JSON.
    json["someday"] = {{"dictations", 1}, {"words", 1000}, {"seconds", 1}};
    storeRaw(json.dump());

    const auto summary = stats.summary(now);
    EXPECT_EQ(summary.today, (UsageBucket{1, 1, 1.0}));
    // Today's 1 word plus 25 March's 10 gives 11 over 2 dictations; 24 March's 100 falls outside.
    EXPECT_EQ(summary.last7Days, (UsageBucket{2, 11, 2.0}));
    EXPECT_EQ(summary.allTime, (UsageBucket{4, 1111, 4.0}));  // an unreadable key counts here only
}

TEST_F(UsageStatsStoreTest, UnreadableValuesReadAsNoCountsAndResetClears) {
    // A missing member, a fractional count, seconds as a string, a non-object root and broken JSON
    // each read as an empty summary.
    const std::string unreadable[] = {
        R"({"2024-03-30": {"dictations": 2, "words": 20}})",  // one member missing
        R"({"2024-03-30": {"dictations": 2.5, "words": 20, "seconds": 9}})",
        R"({"2024-03-30": {"dictations": 2, "words": 20, "seconds": "9"}})",
        R"(["not", "an", "object"])",
        "{truncated",
    };
    for (const auto& json : unreadable) {
        storeRaw(json);
        EXPECT_EQ(stats.summary(test::localTime(2024, 3, 30)), UsageSummary{}) << json;
    }
    defaults.set(UsageStatsStore::key,
                 R"({"2024-03-30": {"dictations": 2, "words": 20, "seconds": 9}})");
    EXPECT_EQ(stats.summary(test::localTime(2024, 3, 30)), UsageSummary{});  // a string, not Data

    // A count written as 2.0 still reads as 2, and members the store does not know are ignored.
    storeRaw(R"({"2024-03-30": {"dictations": 2.0, "words": 20, "seconds": 9, "extra": true}})");
    EXPECT_EQ(stats.summary(test::localTime(2024, 3, 30)).today, (UsageBucket{2, 20, 9.0}));

    stats.reset();
    // Reset removes the key rather than storing an empty object.
    EXPECT_FALSE(defaults.object(UsageStatsStore::key).has_value());
    EXPECT_EQ(stats.summary(test::localTime(2024, 3, 30)), UsageSummary{});
}

TEST_F(UsageStatsStoreTest, NonFiniteDurationDoesNotSpoilEarlierCounts) {
    stats.record(5, 2.0, test::localTime(2024, 3, 29));
    // The NaN record still adds its dictation and 5 words, but its seconds leave the total at 2.0
    // instead of turning it NaN.
    stats.record(5, std::numeric_limits<double>::quiet_NaN(), test::localTime(2024, 3, 30));
    EXPECT_EQ(stats.summary(test::localTime(2024, 3, 30)).allTime, (UsageBucket{2, 10, 2.0}));
}

TEST_F(UsageStatsStoreTest, ConcurrentRecordsLoseNoUpdate) {
    constexpr int perThread = 8;
    std::vector<std::thread> threads;
    // Two threads record 8 times each on one day; a lost read-modify-write would leave fewer than
    // 16 dictations.
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < perThread; ++i) {
                stats.record(1, 1.0, test::localTime(2024, 3, 30));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(stats.summary(test::localTime(2024, 3, 30)).today.dictations, 2 * perThread);
}

TEST(UsageBucket, WordsPerMinuteAndTimeSaved) {
    // Words over seconds / 60, rounded: 100 words in 40 s are 150 a minute, 1 word in 24 s is 2.5,
    // which rounds to 3. Zero seconds gives 0.
    EXPECT_EQ((UsageBucket{1, 150, 0.0}).wordsPerMinute(), 0);
    EXPECT_EQ((UsageBucket{1, 150, 60.0}).wordsPerMinute(), 150);
    EXPECT_EQ((UsageBucket{1, 100, 40.0}).wordsPerMinute(), 150);
    EXPECT_EQ((UsageBucket{1, 1, 24.0}).wordsPerMinute(), 3);  // 2.5 rounds away from zero

    // At 40 words a minute, typing 100 words takes 150 s, so 30 s spoken saves 120 s. Typing 10
    // words takes 15 s, less than the 30 s spoken, so the result is 0, never negative. A rate of 0
    // also gives 0.
    EXPECT_DOUBLE_EQ((UsageBucket{1, 100, 30.0}).estimatedSecondsSaved(40), 120.0);
    EXPECT_DOUBLE_EQ((UsageBucket{1, 10, 30.0}).estimatedSecondsSaved(40), 0.0);
    EXPECT_DOUBLE_EQ((UsageBucket{1, 100, 30.0}).estimatedSecondsSaved(0), 0.0);
}

TEST(DayKey, OnlyRealDatesInTheExactFormatAreRead) {
    EXPECT_TRUE(DayKey::startOf("2024-02-29").has_value());
    // A non-leap 29 February, month 13, an unpadded month, a trailing space and a plain word are
    // all refused.
    for (const char* key : {"2023-02-29", "2024-13-01", "2024-1-05", "2024-01-05 ", "someday"}) {
        EXPECT_FALSE(DayKey::startOf(key).has_value()) << key;
    }
}

}  // namespace
}  // namespace parlo
