/*
 * Exercises Channel from several sides: four producers feeding one consumer, closing while values
 * are still buffered, close waking a blocked reader, and the timed and non-blocking reads.
 * Together the tests require that next() returns values until the channel is both closed and
 * empty, then std::nullopt on every later call. They also require that send() after close returns
 * false.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/util/Channel.hpp"

namespace parlo {
namespace {

TEST(Channel, DeliversEveryValueFromSeveralProducersInEachProducersOrder) {
    constexpr int producers = 4;
    constexpr int perProducer = 2000;
    Channel<std::pair<int, int>> channel;

    std::vector<std::jthread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&channel, p] {
            for (int i = 0; i < perProducer; ++i) {
                channel.send({p, i});
            }
        });
    }
    // The channel is closed only after every producer has joined, so the reader's loop ends
    // exactly when all 8000 values are in. Closing earlier would make later sends return false and
    // the total would fall short.
    std::jthread closer([&threads, &channel] {
        for (auto& thread : threads) {
            thread.join();
        }
        channel.close();
    });

    std::vector<int> nextExpected(producers, 0);
    int received = 0;
    while (auto value = channel.next()) {
        auto [producer, index] = *value;
        // Values from one producer must arrive in the order they were sent, while values from
        // different producers may interleave freely.
        ASSERT_EQ(index, nextExpected[producer]) << "producer " << producer;
        ++nextExpected[producer];
        ++received;
    }
    EXPECT_EQ(received, producers * perProducer);
}

TEST(Channel, DrainsBufferedValuesAfterCloseThenEnds) {
    Channel<int> channel;
    channel.send(1);
    channel.send(2);
    channel.close();

    EXPECT_FALSE(channel.send(3));
    EXPECT_EQ(channel.next(), 1);
    EXPECT_EQ(channel.next(), 2);
    EXPECT_EQ(channel.next(), std::nullopt);
    EXPECT_EQ(channel.next(), std::nullopt);
}

TEST(Channel, CloseWakesABlockedReader) {
    Channel<int> channel;
    std::optional<int> result = 42;
    // The reader may or may not already be blocked when close() runs; either way it must end with
    // std::nullopt, replacing the initial 42.
    std::jthread reader([&] { result = channel.next(); });
    channel.close();
    reader.join();
    EXPECT_EQ(result, std::nullopt);
}

TEST(Channel, TimedNextGivesUpWhenNothingArrives) {
    Channel<int> channel;
    EXPECT_EQ(channel.next(std::chrono::milliseconds(10)), std::nullopt);
    EXPECT_EQ(channel.tryNext(), std::nullopt);
    channel.send(7);
    EXPECT_EQ(channel.next(std::chrono::milliseconds(10)), 7);
}

}  // namespace
}  // namespace parlo
