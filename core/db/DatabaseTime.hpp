#ifndef PARLO_CORE_DB_DATABASETIME_HPP
#define PARLO_CORE_DB_DATABASETIME_HPP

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
    static TimePoint fromWholeSeconds(std::int64_t seconds) {
        return TimePoint(std::chrono::seconds(seconds));
    }
};

}  // namespace parlo

#endif
