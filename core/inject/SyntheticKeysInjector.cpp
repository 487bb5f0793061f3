/*
 * Types text through the synthetic keyboard, pacing the keys by sleeping in the per-key callback.
 * That callback also turns a stop request into CancellationError, which typeScalars passes
 * through.
 */
#include "core/inject/SyntheticKeysInjector.hpp"

#include <stdexcept>
#include <string>

#include "core/util/InterruptibleSleep.hpp"
#include "core/inject/Utf8Scalars.hpp"
#include "core/util/CancellationError.hpp"

namespace parlo {
namespace {

// Turns a rate into a per-key pause, for example 50 per second gives 0.02 s.
std::chrono::duration<double> delayFor(int charsPerSecond) {
    if (charsPerSecond <= 0) {
        throw std::invalid_argument("charsPerSecond must be positive");
    }
    return std::chrono::duration<double>(1.0 / static_cast<double>(charsPerSecond));
}

}  // namespace

SyntheticKeysInjector::SyntheticKeysInjector(SyntheticKeyboard& keyboard, int charsPerSecond)
    : keyboard_(keyboard), charDelay_(delayFor(charsPerSecond)) {}

void SyntheticKeysInjector::insert(std::string_view text, std::stop_token stop) {
    const std::u32string scalars = utf8Scalars(text);
    // Empty text makes no keyboard call at all.
    if (scalars.empty()) {
        return;
    }
    const auto pause = std::chrono::duration_cast<std::chrono::nanoseconds>(charDelay_);
    keyboard_.typeScalars(scalars, [&] {
        // Runs after each key is sent, so the key in flight is always completed before cancelling.
        if (!sleepUnlessStopped(pause, stop)) {
            throw CancellationError();
        }
    });
}

}  // namespace parlo
