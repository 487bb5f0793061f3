/*
 * Checks that a page buffer is zero-filled, 64-byte aligned, hands its pages over on move leaving
 * the source empty, and ends near an inaccessible page so a write past the end faults.
 */
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "core/whisper/PageBuffer.hpp"

namespace parlo {
namespace {

TEST(PageBuffer, HoldsZerosAndMovesItsPages) {
    PageBuffer<float> buffer(100001);
    ASSERT_EQ(buffer.size(), 100001u);
    EXPECT_EQ(buffer[0], 0.0f);
    EXPECT_EQ(buffer[100000], 0.0f);
    // The data starts on a 64-byte cache-line boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % 64, 0u);
    buffer[100000] = 2.5f;

    PageBuffer<float> moved = std::move(buffer);
    // A moved-from buffer is empty and has no data pointer.
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(moved[100000], 2.5f);
    moved = PageBuffer<float>();
    EXPECT_TRUE(moved.empty());
    EXPECT_TRUE(PageBuffer<std::uint16_t>(0).span().empty());
}

// The values end less than a cache line before a page that cannot be accessed.
TEST(PageBufferDeathTest, WritingPastTheEndFaults) {
    // The last valid index is 4128; index 4161 lies 32 values (64 bytes) past the end, so the
    // write must fault.
    PageBuffer<std::uint16_t> buffer(4096 + 33);
    buffer[4096 + 32] = 1;
    // volatile keeps the out-of-range write from being optimised away.
    volatile std::uint16_t* values = buffer.data();
    EXPECT_DEATH(values[4096 + 33 + 32] = 1, "");
}

}  // namespace
}  // namespace parlo
