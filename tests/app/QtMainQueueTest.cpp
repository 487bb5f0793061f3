// The GUI thread's event loop as the core's main queue.

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/QtMainQueue.hpp"
#include "tests/app/QtApplicationEnvironment.hpp"
#include "tests/support/QtEvents.hpp"

namespace parlo {
namespace {

using namespace std::chrono_literals;

// Skips when no Qt application exists, which happens when there was no display to make one.
class QtMainQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QCoreApplication::instance() == nullptr) {
            GTEST_SKIP() << "needs a display for the Qt application";
        }
    }
    // A fresh queue for each test, owned by the fixture.
    QtMainQueue queue;
};

TEST_F(QtMainQueueTest, TasksFromOtherThreadsRunOnTheGuiThreadInOrder) {
    std::vector<int> ran;
    std::atomic<bool> allOnGuiThread = true;
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i) {
            // `i` is copied so each task keeps its own number; `ran` is only touched by the tasks
            // as they run on the GUI thread.
            queue.post([&, i] {
                // A single task on another thread turns the flag false for good.
                allOnGuiThread = allOnGuiThread && QThread::currentThread() == qApp->thread();
                ran.push_back(i);
            });
        }
    });
    // All 100 tasks are posted before any can run, so the ascending order checked below comes from
    // the queue alone.
    poster.join();
    ASSERT_TRUE(test::processEventsUntil([&] { return ran.size() == 100; }));
    EXPECT_TRUE(allOnGuiThread);
    EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
}

TEST_F(QtMainQueueTest, DelayedTasksWaitAndCanBeCancelled) {
    std::vector<std::string> ran;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration waited{};
    queue.postAfter(100ms, [&] {
        waited = std::chrono::steady_clock::now() - start;
        ran.push_back("late");
    });
    const auto cancelled = queue.postAfter(50ms, [&] { ran.push_back("cancelled"); });
    // Cancels from a thread other than the GUI thread.
    std::thread([&] { queue.cancel(cancelled); }).join();
    queue.post([&] { ran.push_back("now"); });
    ASSERT_TRUE(test::processEventsUntil([&] { return ran.size() == 2; }));
    // The extra wait shows that the cancelled task does not run late.
    test::processEventsFor(100ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "late"}));
    EXPECT_GE(waited, 100ms);
}

TEST_F(QtMainQueueTest, NothingRunsAfterClose) {
    int ran = 0;
    queue.post([&] { ++ran; });
    queue.postAfter(10ms, [&] { ++ran; });
    // Closing drops both the posted task and the delayed one, as well as tasks posted afterwards.
    queue.close();
    queue.post([&] { ++ran; });
    test::processEventsFor(100ms);
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace parlo
