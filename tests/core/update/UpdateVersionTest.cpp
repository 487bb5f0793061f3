/*
 * Checks UpdateVersion parsing and ordering, and AppVersion's display line. Versions compare part
 * by part as numbers, trailing zero parts are ignored, surrounding spaces are trimmed, and a
 * pre-release suffix sorts before its release. Malformed text and a 19-digit number are refused.
 */
#include <gtest/gtest.h>

#include "core/update/AppVersion.hpp"
#include "core/update/UpdateVersion.hpp"

namespace parlo {
namespace {

UpdateVersion version(std::string_view text) {
    const auto parsed = UpdateVersion::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    // Falls back to version 0, so a failed parse is reported by the expectation above instead of
    // throwing here.
    return parsed.value_or(*UpdateVersion::parse("0"));
}

TEST(UpdateVersion, OrdersNumbersAsNumbersAndPreReleasesFirst) {
    struct Case {
        const char* older;
        const char* newer;
    };
    for (const Case& c : {Case{"1.9", "1.10"}, Case{"2", "10"}, Case{"1.2", "1.2.1"},
                          Case{"0.9.9", "1.0"}, Case{"1.3-beta2", "1.3"}, Case{"1.3b1", "1.3b2"},
                          Case{"1.3", "1.3.0.1"}, Case{"57", "58"}}) {
        EXPECT_LT(version(c.older), version(c.newer)) << c.older << " < " << c.newer;
        EXPECT_GT(version(c.newer), version(c.older)) << c.newer << " > " << c.older;
    }
    EXPECT_EQ(version("1.2"), version("1.2.0"));
    EXPECT_EQ(version(" 3.1 "), version("3.1"));
}

TEST(UpdateVersion, RefusesTextThatIsNotAVersion) {
    for (const char* text :
         {"", "beta", "v1.2", "1.", "1..2", ".5", "1.x", "1234567890123456789"}) {
        EXPECT_FALSE(UpdateVersion::parse(text).has_value()) << text;
    }
}

TEST(AppVersion, ShortVersionThenBuildInParenthesesWithQuestionMarksForMissingParts) {
    EXPECT_EQ(AppVersion::line("0.4.1", "57"), "0.4.1 (57)");
    EXPECT_EQ(AppVersion::line("0.4.1", ""), "0.4.1 (?)");
    EXPECT_EQ(AppVersion::line("", ""), "? (?)");
    // Only the prefix is fixed here; the build part in parentheses varies.
    EXPECT_TRUE(AppVersion::current().starts_with("0.0.1 ("));  // the project's version
}

}  // namespace
}  // namespace parlo
