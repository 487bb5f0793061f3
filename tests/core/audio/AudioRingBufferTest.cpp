/*
 * Checks that AudioRingBuffer keeps only its newest `capacity` samples, in arrival order, across
 * any split of the appends. It also checks that snapshot copies without draining and that reset
 * empties the buffer but keeps its capacity. A last test shows that snapshots taken while another
 * thread appends never show a torn run.
 */
#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/audio/AudioRingBuffer.hpp"

namespace parlo {
namespace {

// Builds `count` consecutive floats from `first` by adding 1 each step, e.g. sequence(1, 10) gives
// 1, 2, …, 10.
std::vector<float> sequence(float first, std::size_t count) {
    std::vector<float> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

TEST(AudioRingBuffer, KeepsTheNewestSamplesOldestFirst) {
    struct Case {
        const char* name;
        std::int64_t capacity;
        std::vector<std::vector<float>> appends;
        std::vector<float> kept;
    };
    // Each case checks the kept run, e.g. ten samples into capacity 4 keep 7..10, and 1..9 in
    // three pieces keep 6..9; zero or negative capacity keeps nothing.
    const std::vector<Case> cases = {
        {"ten into four", 4, {sequence(1, 10)}, {7, 8, 9, 10}},
        {"wraps around in pieces", 4, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {6, 7, 8, 9}},
        {"exactly full", 3, {{1, 2}, {3}}, {1, 2, 3}},
        {"below capacity", 8, {{1, 2}, {3}}, {1, 2, 3}},
        {"empty appends change nothing", 4, {{1}, {}, {2}}, {1, 2}},
        {"zero capacity keeps nothing", 0, {{1, 2}}, {}},
        {"negative capacity keeps nothing", -5, {{1, 2}}, {}},
    };
    for (const Case& c : cases) {
        // A fresh buffer per case, so no samples carry over from the previous case.
        AudioRingBuffer buffer(c.capacity);
        for (const auto& samples : c.appends) {
            buffer.append(samples);
        }
        EXPECT_EQ(buffer.snapshot(), c.kept) << c.name;
    }
}

TEST(AudioRingBuffer, SnapshotDoesNotEmptyAndResetKeepsTheRoom) {
    AudioRingBuffer buffer(960'000);
    EXPECT_EQ(buffer.capacity(), 960'000U);
    buffer.append(sequence(1, 5));
    // Two equal snapshots in a row show that reading does not consume samples.
    EXPECT_EQ(buffer.snapshot(), buffer.snapshot());
    EXPECT_EQ(buffer.snapshot().size(), 5U);

    // After reset the buffer is empty but still reports 960'000 as its capacity, and appends start
    // again from nothing.
    buffer.reset();
    EXPECT_TRUE(buffer.snapshot().empty());
    EXPECT_EQ(buffer.capacity(), 960'000U);
    buffer.append({{42.0F}});
    EXPECT_EQ(buffer.snapshot(), std::vector<float>{42.0F});
}

// The audio thread appends a running count while another thread takes snapshots: every snapshot
// must be an unbroken run of that count, however the appends and wrap-arounds fall.
TEST(AudioRingBuffer, SnapshotsTakenDuringAppendsAreUnbrokenRuns) {
    // Capacity 1000 is far below the roughly 98,000 samples written, so the buffer wraps many
    // times during the run.
    AudioRingBuffer buffer(1000);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        float next = 0;
        for (int round = 0; round < 2000; ++round) {
            // Fragment sizes cycle from 1 to 97, so wrap points and append boundaries land at many
            // different offsets.
            const std::vector<float> fragment = sequence(next, 1 + round % 97);
            buffer.append(fragment);
            // The count continues across fragments, and it stays far below 2^24, so each float
            // step of 1 is exact.
            next += static_cast<float>(fragment.size());
        }
        done = true;
    });
    int broken = 0;
    int taken = 0;
    // `taken == 0` forces at least one snapshot even when the writer finishes before this loop
    // starts.
    while (!done || taken == 0) {
        const std::vector<float> samples = buffer.snapshot();
        ++taken;
        EXPECT_LE(samples.size(), 1000U);
        for (std::size_t i = 1; i < samples.size(); ++i) {
            // Any adjacent pair that does not differ by exactly 1 shows a snapshot mixing old and
            // new appends.
            broken += samples[i] != samples[i - 1] + 1 ? 1 : 0;
        }
    }
    writer.join();
    EXPECT_EQ(broken, 0);
    // After the writer ends, the buffer holds exactly its capacity.
    EXPECT_EQ(buffer.snapshot().size(), 1000U);
}

}  // namespace
}  // namespace parlo
