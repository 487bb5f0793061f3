/*
 * Keeps per-day dictation counts in one settings value. record() loads the whole day map, adds to
 * one day's bucket and writes the map back; summary() loads the map and folds its buckets into
 * three sums; reset() removes the value. The mutex covers each load-modify-save, so two concurrent
 * records cannot both start from the same old map and lose a count.
 */
#include "core/stats/UsageStatsStore.hpp"

#include <cmath>
#include <exception>

#include "core/stats/DayKey.hpp"

namespace parlo {

void UsageStatsStore::record(std::int64_t words, double seconds, Clock::TimePoint on) {
    // A NaN or infinite duration would be written as JSON null and make every stored day
    // unreadable.
    if (!std::isfinite(seconds)) {
        seconds = 0.0;
    }
    const std::lock_guard lock(mutex_);
    Days days = load();
    days[DayKey::of(on)] += UsageBucket{1, words, seconds};
    save(days);
}

UsageSummary UsageStatsStore::summary(Clock::TimePoint now) const {
    Days days;
    {
        // Only the read is locked; the sums are then built from this private copy.
        const std::lock_guard lock(mutex_);
        days = load();
    }
    const std::string todayKey = DayKey::of(now);
    // This is the start of the day six days before today, so today and six earlier days pass the
    // test below.
    const Clock::TimePoint weekStart = DayKey::startOfDay(now, -6);
    UsageSummary summary;
    for (const auto& [dayKey, bucket] : days) {
        summary.allTime += bucket;
        if (dayKey == todayKey) {
            summary.today += bucket;
        }
        // A key that does not parse as a day still counts in allTime but never in last7Days.
        if (const auto dayStart = DayKey::startOf(dayKey); dayStart && *dayStart >= weekStart) {
            summary.last7Days += bucket;
        }
    }
    return summary;
}

void UsageStatsStore::reset() {
    const std::lock_guard lock(mutex_);
    // Once the value is removed, the next load finds nothing and returns an empty map.
    defaults_.remove(key);
}

UsageStatsStore::Days UsageStatsStore::load() const {
    const auto data = defaults_.data(key);
    if (!data) {
        return {};
    }
    const auto json = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
    if (!json.is_object()) {
        return {};
    }
    Days days;
    for (const auto& [dayKey, value] : json.items()) {
        auto bucket = UsageBucket::fromJson(value);
        if (!bucket) {
            return {};
        }
        days.emplace(dayKey, *bucket);
    }
    return days;
}

void UsageStatsStore::save(const Days& days) {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [dayKey, bucket] : days) {
        json[dayKey] = bucket.toJson();
    }
    try {
        const std::string text = json.dump();
        defaults_.set(key, SettingsValue::Data(text.begin(), text.end()));
    } catch (const std::exception&) {
        // Counts are best effort; the dictation itself has already completed.
    }
}

}  // namespace parlo
