/*
 * Holds one bucket of usage totals (dictations, words, seconds), derives rates from them, adds
 * buckets together and round-trips through JSON. fromJson accepts dictations and words written in
 * any numeric form with a whole value and returns nullopt for anything else.
 */
#include "core/stats/UsageBucket.hpp"

#include <cmath>
#include <limits>

namespace parlo {
namespace {

// JSON writers differ in how they print a whole number; any number with an integral value that
// fits counts as an integer.
std::optional<std::int64_t> integerMember(const nlohmann::json& json, const char* name) {
    const auto found = json.find(name);
    if (found == json.end()) {
        return std::nullopt;
    }
    // nlohmann stores a non-negative parsed integer as unsigned, and is_number_integer is also
    // true for it, so the unsigned case is excluded here and handled next.
    if (found->is_number_integer() && !found->is_number_unsigned()) {
        return found->get<std::int64_t>();
    }
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(value);
    }
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // The bound stays below 2^63, so the cast is defined; 12.0 gives 12, 12.5 is rejected, NaN
        // fails the trunc comparison and infinity fails the bound.
        if (std::trunc(value) == value && std::abs(value) < 9.2e18) {
            return static_cast<std::int64_t>(value);
        }
    }
    return std::nullopt;
}

}  // namespace

std::int64_t UsageBucket::wordsPerMinute() const {
    // The negated comparison also sends NaN to 0. Example: 150 words in 90 seconds gives 150 / 1.5
    // = 100.
    if (!(seconds > 0)) {
        return 0;
    }
    return std::llround(static_cast<double>(words) / (seconds / 60.0));
}

double UsageBucket::estimatedSecondsSaved(double typingWPM) const {
    if (!(typingWPM > 0)) {
        return 0.0;
    }
    // Example: 120 words at 40 WPM would take 180 seconds to type; dictated in 60 seconds, 120 are
    // saved, and a negative result is clamped to 0.
    const double saved = static_cast<double>(words) / typingWPM * 60.0 - seconds;
    return saved > 0 ? saved : 0.0;
}

UsageBucket& UsageBucket::operator+=(const UsageBucket& other) {
    dictations += other.dictations;
    words += other.words;
    seconds += other.seconds;
    return *this;
}

nlohmann::json UsageBucket::toJson() const {
    return {{"dictations", dictations}, {"words", words}, {"seconds", seconds}};
}

std::optional<UsageBucket> UsageBucket::fromJson(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto dictations = integerMember(json, "dictations");
    const auto words = integerMember(json, "words");
    const auto seconds = json.find("seconds");
    // Seconds may be any number, fractional included, while dictations and words must be whole.
    if (!dictations || !words || seconds == json.end() || !seconds->is_number()) {
        return std::nullopt;
    }
    return UsageBucket{*dictations, *words, seconds->get<double>()};
}

}  // namespace parlo
