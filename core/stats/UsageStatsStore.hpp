#ifndef PARLO_CORE_STATS_USAGESTATSSTORE_HPP
#define PARLO_CORE_STATS_USAGESTATSSTORE_HPP

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/settings/UserDefaults.hpp"
#include "core/stats/UsageBucket.hpp"
#include "core/stats/UsageSummary.hpp"
#include "core/util/Clock.hpp"

namespace parlo {

// Per-day usage counts, kept under "usageStatsDaily" as a Data value holding the UTF-8 JSON
// object {"yyyy-MM-dd": {"dictations": n, "words": n, "seconds": x}, ...}, one member per local
// calendar day with at least one dictation. Nothing is cached: every call reads the setting
// afresh. Safe from any thread: the dictation thread records while the Stats tab may reset, and
// each read-modify-write of the whole map runs alone.
class UsageStatsStore {
  public:
    static constexpr std::string_view key = "usageStatsDaily";

    explicit UsageStatsStore(UserDefaults& defaults) : defaults_(defaults) {}

    // Adds one dictation of `words` words and `seconds` of audio to the local day of `on`.
    // Never fails; a failure to store loses only this dictation's counts.
    void record(std::int64_t words, double seconds, Clock::TimePoint on);
    // Today, the seven calendar days ending today, and everything. Never fails.
    UsageSummary summary(Clock::TimePoint now) const;
    void reset();

  private:
    using Days = std::map<std::string, UsageBucket>;

    // Empty when the value is missing, is not Data, or does not decode (any bucket lacking a
    // member makes the whole map unreadable).
    Days load() const;
    void save(const Days& days);

    UserDefaults& defaults_;
    mutable std::mutex mutex_;
};

}  // namespace parlo

#endif
