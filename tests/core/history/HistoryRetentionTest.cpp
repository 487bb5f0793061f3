/*
 * Tests how the retention settings become a purge cutoff and how apply uses it. cutoff reads
 * historyEnabled and historyRetentionDays from UserDefaults. It gives no cutoff when history is
 * off or kept forever, and otherwise now minus the number of days, with a 30-day default and a cap
 * at maxDays. apply purges the store the opener yields up to that cutoff, and only when history is
 * enabled.
 */
#include <chrono>
#include <optional>

#include <gtest/gtest.h>

#include "core/history/HistoryRetention.hpp"
#include "core/util/CapturingLogger.hpp"
#include "tests/support/InMemorySecretStore.hpp"
#include "tests/support/TempDir.hpp"

namespace parlo {
namespace {

using std::chrono::hours;

// A fixed reference time, so every expected cutoff is an exact offset from it.
const Clock::TimePoint now = Clock::TimePoint(std::chrono::seconds(1'700'000'000));

TEST(HistoryRetention, CutoffFollowsTheSettings) {
    const test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults(dir / "defaults.json", logger);

    struct Case {
        const char* name;
        std::optional<bool> enabled;
        std::optional<SettingsValue> days;
        std::optional<Clock::TimePoint> cutoff;
    };
    // A missing value or one that is not an integer falls back to 30 days, and zero or a negative
    // count keeps history forever. With 7 days the cutoff is now minus 168 hours. Since 2^62 days
    // cannot be expressed in hours, the value is clamped to maxDays.
    const Case cases[] = {
        {"history off by default", std::nullopt, SettingsValue(7), std::nullopt},
        {"history switched off", false, SettingsValue(7), std::nullopt},
        {"missing retention is 30 days", true, std::nullopt, now - hours(24 * 30)},
        {"a text is not an integer", true, SettingsValue("10"), now - hours(24 * 30)},
        {"seven days", true, SettingsValue(7), now - hours(24 * 7)},
        {"keep forever", true, SettingsValue(0), std::nullopt},
        {"below one", true, SettingsValue(-5), std::nullopt},
        {"huge value does not overflow", true, SettingsValue(std::int64_t{1} << 62),
         now - hours(24 * HistoryRetention::maxDays)},
    };
    for (const auto& c : cases) {
        // Absent optionals remove the key, so each case sees only its own settings and not those
        // left by the previous case.
        c.enabled ? defaults.set("historyEnabled", *c.enabled) : defaults.remove("historyEnabled");
        c.days ? defaults.set("historyRetentionDays", *c.days)
               : defaults.remove("historyRetentionDays");
        EXPECT_EQ(HistoryRetention::cutoff(defaults, now), c.cutoff) << c.name;
    }
}

TEST(HistoryRetention, ApplyPurgesOlderRecordsOnly) {
    const test::TempDir dir;
    CapturingLogger logger;
    UserDefaults defaults(dir / "defaults.json", logger);
    test::InMemorySecretStore secrets;
    HistoryStoreOpener opener(secrets, dir / "history.sqlite3");
    const auto store = opener.store();
    ASSERT_NE(store, nullptr);
    // One record eight days old and one six days old fall on either side of a seven-day cutoff.
    store->add({"old", now - hours(24 * 8), std::nullopt, "generic", "Generic", "a", "a"});
    store->add({"recent", now - hours(24 * 6), std::nullopt, "generic", "Generic", "b", "b"});

    defaults.set("historyRetentionDays", 7);
    HistoryRetention::apply(opener, defaults, now);  // history is off: nothing happens
    EXPECT_EQ(store->count(), 2);

    defaults.set("historyEnabled", true);
    // With history on, the seven-day cutoff removes only the eight-day-old record.
    HistoryRetention::apply(opener, defaults, now);
    ASSERT_EQ(store->all().size(), 1u);
    EXPECT_EQ(store->all()[0].id, "recent");
}

}  // namespace
}  // namespace parlo
