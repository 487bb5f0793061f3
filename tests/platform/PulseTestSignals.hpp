#ifndef PARLO_TESTS_PLATFORM_PULSETESTSIGNALS_HPP
#define PARLO_TESTS_PLATFORM_PULSETESTSIGNALS_HPP

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <span>
#include <vector>

namespace parlo::test {

// True inside scripts/test-session, whose PulseAudio server has the virtual microphone "mic".
inline bool haveTestSoundServer() {
    return std::getenv("PARLO_TEST_MIC_FIFO") != nullptr;
}

// A ramp that never touches 0, so it stands out in silence; `seed` keeps the ramps of different
// tests apart (the FIFO may still hold another test's leftovers).
inline std::vector<std::int16_t> recognisableRamp(std::size_t count, int seed) {
    std::vector<std::int16_t> ramp(count);
    for (std::size_t i = 0; i < count; ++i) {
        ramp[i] =
            static_cast<std::int16_t>(1 + (i * 37 + static_cast<std::size_t>(seed) * 101) % 30'000);
    }
    return ramp;
}

// Whether `recorded` holds `played` (16-bit samples) in one piece, each within `tolerance` of the
// sample scaled to -1…1. Silence is left out first: tests that run at the same time may feed
// zeros into the same microphone between the pieces of a signal.
inline bool containsSignal(std::span<const float> recorded, std::span<const std::int16_t> played,
                           float tolerance = 1e-4F) {
    std::vector<float> sound;
    std::copy_if(recorded.begin(), recorded.end(), std::back_inserter(sound),
                 [](float sample) { return sample != 0.0F; });
    const auto matches = [&](std::size_t at, std::size_t i) {
        return std::fabs(sound[at + i] - static_cast<float>(played[i]) / 32768.0F) <= tolerance;
    };
    for (std::size_t at = 0; at + played.size() <= sound.size(); ++at) {
        std::size_t i = 0;
        while (i < played.size() && matches(at, i)) {
            ++i;
        }
        if (i == played.size()) {
            return true;
        }
    }
    return false;
}

}  // namespace parlo::test

#endif
