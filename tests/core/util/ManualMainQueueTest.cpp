/*
 * Checks ManualMainQueue, which runs posted work only when the test calls runReady or advance,
 * with time supplied by a FakeClock. The fixture starts the clock 1000 seconds after the clock's
 * epoch and records in ran which tasks ran, by name. Posting is also checked from several threads
 * at once.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/ManualMainQueue.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

struct ManualMainQueueTest : ::testing::Test {
    FakeClock clock{Clock::TimePoint{} + 1000s};
    ManualMainQueue queue{clock};
    std::vector<std::string> ran;
};

TEST_F(ManualMainQueueTest, RunsPostedTasksInOrderOnlyWhenAsked) {
    queue.post([this] { ran.push_back("a"); });
    queue.post([this] {
        ran.push_back("b");
        queue.post([this] { ran.push_back("c"); });  // posted while running: runs in the same turn
    });
    EXPECT_TRUE(ran.empty());
    // The count of 3 includes the task posted while the queue was running.
    EXPECT_EQ(queue.runReady(), 3u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ManualMainQueueTest, DelayedTasksRunAtTheirDueTimeInDueOrder) {
    const auto start = clock.now();
    std::vector<Clock::Duration> seenAt;
    queue.postAfter(300ms, [&] { seenAt.push_back(clock.now() - start); });
    queue.postAfter(100ms, [&] { seenAt.push_back(clock.now() - start); });

    EXPECT_EQ(queue.advance(99ms), 0u);
    // After 99ms nothing is due. The following 301ms lets each task see its own due time, 100ms
    // then 300ms, and the clock ends at the full 400ms.
    EXPECT_EQ(queue.advance(301ms), 2u);
    EXPECT_EQ(seenAt, (std::vector<Clock::Duration>{100ms, 300ms}));
    EXPECT_EQ(clock.now() - start, 400ms);
}

TEST_F(ManualMainQueueTest, CancelledTaskNeverRuns) {
    const auto id = queue.postAfter(50ms, [this] { ran.push_back("cancelled"); });
    queue.postAfter(50ms, [this] { ran.push_back("kept"); });
    // Only the first of the two tasks with the same due time is cancelled, and pendingCount shows
    // that cancelled entries are dropped as well.
    queue.cancel(id);
    queue.advance(1s);
    EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(ManualMainQueueTest, AcceptsPostsFromOtherThreads) {
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([this] {
            for (int j = 0; j < 100; ++j) {
                queue.post([] {});
            }
        });
    }
    // Clearing the vector joins every jthread, so all 400 posts are queued before runReady is
    // called.
    threads.clear();
    EXPECT_EQ(queue.runReady(), 400u);
}

}  // namespace
}  // namespace parlo
