#ifndef PARLO_CORE_STATS_DAYKEY_HPP
#define PARLO_CORE_STATS_DAYKEY_HPP

#include <optional>
#include <string>
#include <string_view>

#include "core/util/Clock.hpp"

namespace parlo {

// A local calendar day written "yyyy-MM-dd" (Gregorian calendar, ASCII digits, the process's
// time zone), the member names of the stored usage counts.
class DayKey {
  public:
    static std::string of(Clock::TimePoint time);
    // The first moment of the day the key names; nullopt unless the key is exactly
    // "yyyy-MM-dd" with a real date.
    static std::optional<Clock::TimePoint> startOf(std::string_view key);
    // The first moment of the local day `days` calendar days away from the day of `time`
    // (negative: earlier). Calendar days, so a day with a daylight-saving change counts once.
    static Clock::TimePoint startOfDay(Clock::TimePoint time, int days = 0);
};

}  // namespace parlo

#endif
