/*
 * Checks that base64Encode and base64Decode agree on short texts needing two, one or no padding
 * characters and on arbitrary bytes. It also checks that decoding malformed text yields
 * std::nullopt.
 */
#include <gtest/gtest.h>

#include "core/util/Base64.hpp"

namespace parlo {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(Base64, RoundTripsTheStandardVectors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
        EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
    }
    const std::vector<std::uint8_t> binary{0x00, 0xFF, 0x80, 0x7F, 0x00};
    EXPECT_EQ(base64Decode(base64Encode(binary)), binary);
}

TEST(Base64, RejectsTextThatIsNotBase64) {
    // Covers short padding, data after the padding, too much padding, a character outside the
    // alphabet, an embedded space and padding at the start.
    for (const std::string_view bad : {"Zg=", "Zg==Zg==", "Z===", "Zm9v!", "Zm 9v", "=Zm9"}) {
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace parlo
