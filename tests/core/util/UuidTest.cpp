/*
 * Generates 1000 UUIDs and checks that each has 36 characters of upper-case hex, version digit 4
 * and a variant digit from 8 to B. It also checks that no two of them are equal.
 */
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "core/util/Uuid.hpp"

namespace parlo {
namespace {

TEST(Uuid, IsAnUpperCaseVersion4UuidAndFreshEachTime) {
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto uuid = newUuidString();
        ASSERT_EQ(uuid.size(), 36u);
        ASSERT_TRUE(std::regex_match(uuid, shape)) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace parlo
