/*
 * Tests runWithStartTimeout, which runs a start-up operation against a deadline. Within the
 * deadline, the operation's return or exception passes straight through and the late handler is
 * never called. After the deadline, the call throws TimeoutReached while the operation keeps
 * running. Once that operation ends, the handler receives its success or failure exactly once.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/audio/StartWatchdog.hpp"
#include "core/audio/TimeoutReached.hpp"

namespace parlo {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

// A distinct exception type, so catching it proves the original error was rethrown, not wrapped.
struct BringUpFailed : std::runtime_error {
    BringUpFailed() : std::runtime_error("bring-up failed") {}
};

TEST(StartWatchdog, OperationFinishingInTimeReturnsAndNeverCallsTheLateHandler) {
    std::atomic<int> lateCalls{0};
    bool ran = false;
    // A one-hour deadline, so the operation always finishes first.
    runWithStartTimeout(
        hours(1), [&] { ran = true; }, [&](bool) { ++lateCalls; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(lateCalls, 0);
}

TEST(StartWatchdog, OperationErrorWithinTheDeadlineIsRethrownUnchanged) {
    std::atomic<int> lateCalls{0};
    EXPECT_THROW(runWithStartTimeout(
                     hours(1), [] { throw BringUpFailed(); }, [&](bool) { ++lateCalls; }),
                 BringUpFailed);
    EXPECT_EQ(lateCalls, 0);
}

// What one late operation reports, shared with the watchdog's thread, which outlives the call.
struct LateProbe {
    // Fulfilled by the test to unblock the late operation.
    std::promise<void> release;
    // Shared so the operation lambda, copied into the watchdog's thread, can wait on it.
    std::shared_future<void> released = release.get_future().share();
    std::promise<bool> outcome;
    std::future<bool> reported = outcome.get_future();
    // Counts handler calls; only the first one fulfils `outcome`, so a repeat would show up here
    // instead of throwing from set_value.
    std::atomic<int> calls{0};
    std::atomic<bool> operationEnded{false};
};

// The operation blocks until the test lets it go, so the deadline always wins.
TEST(StartWatchdog, LateOperationThrowsTimeoutAndReportsItsOutcomeOnceWhenItEnds) {
    for (const bool succeeds : {true, false}) {
        // Held by shared_ptr because the watchdog's thread still runs the lambdas after
        // runWithStartTimeout has thrown.
        auto probe = std::make_shared<LateProbe>();
        EXPECT_THROW(runWithStartTimeout(
                         milliseconds(10),
                         [probe, succeeds] {
                             probe->released.wait();
                             probe->operationEnded = true;
                             if (!succeeds) {
                                 throw BringUpFailed();
                             }
                         },
                         [probe](bool succeeded) {
                             EXPECT_TRUE(probe->operationEnded);
                             if (++probe->calls == 1) {
                                 probe->outcome.set_value(succeeded);
                             }
                         }),
                     TimeoutReached);
        // Right after the timeout, the operation is still blocked, so the handler must not have
        // run yet.
        EXPECT_EQ(probe->calls, 0) << "reported before the operation ended";

        probe->release.set_value();
        // get blocks until the handler reports, which happens only after the release lets the
        // operation end.
        EXPECT_EQ(probe->reported.get(), succeeds);
        EXPECT_EQ(probe->calls, 1);
    }
}

}  // namespace
}  // namespace parlo
