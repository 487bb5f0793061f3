#include "core/history/HistoryRetention.hpp"

#include <algorithm>
#include <chrono>
#include <exception>

namespace parlo {

std::optional<Clock::TimePoint> HistoryRetention::cutoff(const UserDefaults& defaults,
                                                         Clock::TimePoint now) {
    if (!defaults.boolean(enabledKey, false)) {
        return std::nullopt;
    }
    const std::int64_t days = defaults.integer(daysKey, defaultDays);
    if (days < 1) {
        return std::nullopt;
    }
    // A hand-edited huge value must not overflow the clock (nanoseconds, about ±292 years
    // around 1970); a hundred years already keeps every record there is.
    const std::int64_t bounded = std::min<std::int64_t>(days, maxDays);
    return now - std::chrono::seconds(bounded * 86'400);
}

void HistoryRetention::apply(HistoryStoreOpener& opener, const UserDefaults& defaults,
                             Clock::TimePoint now) {
    const auto before = cutoff(defaults, now);
    if (!before) {
        return;
    }
    const auto store = opener.store();
    if (!store) {
        return;
    }
    try {
        store->purge(*before);
    } catch (const std::exception&) {
        // The next launch or retention change tries again.
    }
}

}  // namespace parlo
