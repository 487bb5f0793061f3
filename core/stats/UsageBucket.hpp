#ifndef PARLO_CORE_STATS_USAGEBUCKET_HPP
#define PARLO_CORE_STATS_USAGEBUCKET_HPP

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace parlo {

// Usage counts over some span of days. Never holds any dictated text.
struct UsageBucket {
    std::int64_t dictations = 0;
    std::int64_t words = 0;
    double seconds = 0.0;  // of recorded audio

    // Words per minute of dictation, rounded half away from zero; 0 without any audio time.
    std::int64_t wordsPerMinute() const;
    // Seconds that typing the same words at `typingWPM` would have taken beyond the time spent
    // dictating them; never negative, and 0 for a typing speed that is not positive.
    double estimatedSecondsSaved(double typingWPM) const;

    UsageBucket& operator+=(const UsageBucket& other);

    // {"dictations": integer, "words": integer, "seconds": number}
    nlohmann::json toJson() const;
    // nullopt when a member is missing or of the wrong kind (other members are ignored).
    static std::optional<UsageBucket> fromJson(const nlohmann::json& json);

    friend bool operator==(const UsageBucket&, const UsageBucket&) = default;
};

}  // namespace parlo

#endif
