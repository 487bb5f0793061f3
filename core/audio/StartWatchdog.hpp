#ifndef PARLO_CORE_AUDIO_STARTWATCHDOG_HPP
#define PARLO_CORE_AUDIO_STARTWATCHDOG_HPP

#include <chrono>
#include <functional>

namespace parlo {

// Runs a blocking step that may hang (bringing a sound server up) against a deadline.
//
// `operation` runs on a thread of its own. When it finishes within `timeout`, this returns, or
// rethrows the operation's error. When the deadline passes first, this throws TimeoutReached at
// once; the operation is abandoned, not interrupted (a blocking call cannot be), and when it
// finally ends `onLateCompletion` is called exactly once on its thread with whether it succeeded
// (its error is dropped). `onLateCompletion` is never called when the operation wins.
void runWithStartTimeout(std::chrono::milliseconds timeout, std::function<void()> operation,
                         std::function<void(bool succeeded)> onLateCompletion);

}  // namespace parlo

#endif
