#include <future>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/app/SerialWorker.hpp"

namespace parlo {
namespace {

TEST(SerialWorker, RunsJobsInOrderAndFinishesTheQueueWhenStopped) {
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    std::vector<int> ran;  // written by the worker thread only, read after stop()
    SerialWorker worker;
    worker.post([gate] { gate.wait(); });
    for (int i = 0; i < 100; ++i) {
        worker.post([&ran, i] { ran.push_back(i); });
    }
    worker.post([] { throw 1; });  // ends only itself
    worker.post([&ran] { ran.push_back(100); });
    open.set_value();
    worker.stop();
    ASSERT_EQ(ran.size(), 101U);
    for (int i = 0; i <= 100; ++i) {
        EXPECT_EQ(ran[i], i);
    }
    worker.post([&ran] { ran.push_back(101); });  // after stop: runs at once, here
    EXPECT_EQ(ran.back(), 101);
}

}  // namespace
}  // namespace parlo
