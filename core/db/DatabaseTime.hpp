#ifndef PARLO_CORE_DB_DATABASETIME_HPP
#define PARLO_CORE_DB_DATABASETIME_HPP

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace parlo {

// How Parlo's tables store a moment: whole seconds since 1970-01-01 00:00:00 UTC, the fraction
// dropped (truncated toward zero, also before 1970).
class DatabaseTime {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    static std::int64_t wholeSeconds(TimePoint time) {
        return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
    }
    // A stored value beyond what the clock can hold (a damaged row) reads as the nearest end of
    // its range rather than overflowing.
    static TimePoint fromWholeSeconds(std::int64_t seconds) {
        using std::chrono::duration_cast;
        constexpr auto earliest =
            duration_cast<std::chrono::seconds>(TimePoint::min().time_since_epoch()).count();
        constexpr auto latest =
            duration_cast<std::chrono::seconds>(TimePoint::max().time_since_epoch()).count();
        return TimePoint(std::chrono::seconds(std::clamp<std::int64_t>(seconds, earliest, latest)));
    }
};

}  // namespace parlo

#endif
