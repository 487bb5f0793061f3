/*
 * Converts between time points and local "yyyy-MM-dd" keys through std::tm: localtime_r splits a
 * time into local fields, and mktime turns edited fields back into a time point, normalising any
 * that are out of range. startOf parses strictly, then round-trips the result to reject dates that
 * do not exist; startOfDay shifts the day field and lets mktime carry into the month and year.
 */
#include "core/stats/DayKey.hpp"

#include <cstdio>
#include <ctime>

namespace parlo {
namespace {

std::tm localParts(Clock::TimePoint time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    return parts;
}

// Zeroes the clock fields of a local date; mktime normalises the rest, e.g. tm_mday 32 in January
// becomes February 1.
Clock::TimePoint midnight(std::tm parts) {
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    parts.tm_isdst = -1;  // let the time zone rules decide
    return std::chrono::system_clock::from_time_t(std::mktime(&parts));
}

bool isDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Only called on strings isDigits accepted, at most four digits, so the result cannot overflow;
// "0215" gives 215.
int number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string DayKey::of(Clock::TimePoint time) {
    const std::tm parts = localParts(time);
    char text[48];  // room for any int, so nothing is ever cut
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday);
    return text;
}

std::optional<Clock::TimePoint> DayKey::startOf(std::string_view key) {
    // The layout is checked before any arithmetic; "2024-2-05" has nine characters and is
    // rejected.
    if (key.size() != 10 || key[4] != '-' || key[7] != '-' || !isDigits(key.substr(0, 4)) ||
        !isDigits(key.substr(5, 2)) || !isDigits(key.substr(8, 2))) {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = number(key.substr(0, 4)) - 1900;
    parts.tm_mon = number(key.substr(5, 2)) - 1;
    parts.tm_mday = number(key.substr(8, 2));
    const std::tm wanted = parts;
    const auto start = midnight(parts);
    // mktime quietly rolls 2023-02-30 over into March; such a key names no real day.
    const std::tm check = localParts(start);
    if (check.tm_year != wanted.tm_year || check.tm_mon != wanted.tm_mon ||
        check.tm_mday != wanted.tm_mday) {
        return std::nullopt;
    }
    return start;
}

Clock::TimePoint DayKey::startOfDay(Clock::TimePoint time, int days) {
    std::tm parts = localParts(time);
    // Example: a time on January 31 with days = 1 sets tm_mday to 32, giving midnight of February
    // 1; days = -31 sets it to 0, giving December 31.
    parts.tm_mday += days;
    return midnight(parts);
}

}  // namespace parlo
