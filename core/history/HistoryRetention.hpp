#ifndef PARLO_CORE_HISTORY_HISTORYRETENTION_HPP
#define PARLO_CORE_HISTORY_HISTORYRETENTION_HPP

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/history/HistoryStoreOpener.hpp"
#include "core/settings/UserDefaults.hpp"
#include "core/util/Clock.hpp"

namespace parlo {

// The rule that prunes old history, at launch and whenever the user changes the retention.
class HistoryRetention {
  public:
    static constexpr std::string_view enabledKey = "historyEnabled";
    static constexpr std::string_view daysKey = "historyRetentionDays";
    static constexpr std::int64_t defaultDays = 30;
    static constexpr std::int64_t maxDays = 36'500;  // longer retentions count as this

    // The moment before which records go: now − days × 86 400 s. nullopt when nothing is to be
    // pruned: history is off, or the retention is below 1 day ("Keep forever" is 0). A missing
    // or non-integer retention counts as 30 days.
    static std::optional<Clock::TimePoint> cutoff(const UserDefaults& defaults,
                                                  Clock::TimePoint now);

    // Prunes when the rule says so and the store can be opened; any failure is ignored. Blocks
    // on the database: run it on a background thread.
    static void apply(HistoryStoreOpener& opener, const UserDefaults& defaults,
                      Clock::TimePoint now);
};

}  // namespace parlo

#endif
