#ifndef PARLO_TESTS_SUPPORT_SCOPEDENVIRONMENT_HPP
#define PARLO_TESTS_SUPPORT_SCOPEDENVIRONMENT_HPP

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace parlo::test {

// Sets (or, with nullptr, unsets) one environment variable for the object's lifetime.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ScopedEnvironment(const char* name, const std::string& value)
        : ScopedEnvironment(name, value.c_str()) {}
    ~ScopedEnvironment() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Local time follows `zone` (an IANA name such as "Europe/Berlin") for the object's lifetime.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) : tz_("TZ", zone) { ::tzset(); }

  private:
    // Members are destroyed in reverse order: TZ is restored first, then re-read.
    struct Reread {
        ~Reread() { ::tzset(); }
    };
    Reread reread_;
    ScopedEnvironment tz_;
};

// A wall-clock time in the current local zone (the one a ScopedTimeZone pinned).
inline std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour = 12,
                                                       int minute = 0, int second = 0) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

}  // namespace parlo::test

#endif
