/*
 * Tests the authenticated cipher for history text and its 32-byte key. seal produces a box laid
 * out as nonce, ciphertext, tag, and open reverses it. On failure open throws HistoryCipherError,
 * whose kind separates boxes too short to hold a nonce and tag from boxes that fail
 * authentication. Decrypted bytes that are not UTF-8 come back with replacement characters rather
 * than as an error. Small helpers turn hex into bytes and pull the error kind out of a failing
 * open.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/history/HistoryCipher.hpp"
#include "core/history/HistoryCipherError.hpp"
#include "core/util/UnicodeText.hpp"

namespace parlo {
namespace {

// Reads two hex digits at a time; a trailing odd digit is dropped.
std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

HistoryKey keyOf(std::string_view hexKey) {
    // Dereferences the optional without a check, so the hex must describe exactly 32 bytes.
    return *HistoryKey::fromBytes(hex(hexKey));
}

// Returns the kind carried by the exception open throws. If open succeeds, it records a test
// failure and returns a kind that no caller expects, so the caller's comparison fails too.
HistoryCipherError::Kind openFailure(const HistoryCipher& cipher,
                                     const std::vector<std::uint8_t>& box) {
    try {
        cipher.open(box);
    } catch (const HistoryCipherError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "the box opened";
    return HistoryCipherError::Kind::sealFailed;
}

TEST(HistoryCipher, SealsEachTextWithAFreshNonceInTheCombinedLayout) {
    const HistoryCipher cipher(HistoryKey::random());
    const std::string texts[] = {"", "Hello", "Zoë – “quoted” 🎙️",
                                 std::string(5000, 'x')};
    for (const auto& text : texts) {
        const auto box = cipher.seal(text);
        // Size is fixed overhead plus the text length: "Hello" gives nonceSize + 5 + tagSize, and
        // even the empty text yields a full nonce and tag.
        EXPECT_EQ(box.size(), HistoryCipher::nonceSize + text.size() + HistoryCipher::tagSize);
        EXPECT_EQ(cipher.open(box), text);
    }
    const auto first = cipher.seal("same text");
    const auto second = cipher.seal("same text");
    // The first 12 bytes are the nonce; two seals of the same text must differ there, which in
    // turn makes the whole boxes differ.
    EXPECT_NE(std::vector(first.begin(), first.begin() + 12),
              std::vector(second.begin(), second.begin() + 12));
    EXPECT_NE(first, second);
}

// The published AES-256-GCM test vector (key feffe992…, 96-bit IV, no associated data) laid out
// as nonce ‖ ciphertext ‖ tag: boxes written by any standard AES-GCM implementation open.
TEST(HistoryCipher, OpensAStandardCombinedBox) {
    const HistoryCipher cipher(
        keyOf("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308"));
    auto box = hex("cafebabefacedbaddecaf888");
    const auto ciphertext =
        hex("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
            "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad");
    const auto tag = hex("b094dac5d93471bdec1a502270e3cc6c");
    box.insert(box.end(), ciphertext.begin(), ciphertext.end());
    box.insert(box.end(), tag.begin(), tag.end());

    // The plaintext is binary, so it comes back as text with U+FFFD for the invalid bytes.
    const auto plaintext =
        hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
            "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255");
    EXPECT_EQ(cipher.open(box),
              UnicodeText::validUtf8(std::string(plaintext.begin(), plaintext.end())));
}

TEST(HistoryCipher, RefusesBoxesOfAnotherKeyAlteredOrTooShort) {
    const HistoryCipher cipher(HistoryKey::random());
    const HistoryCipher other(HistoryKey::random());
    const auto box = cipher.seal("private words");

    EXPECT_EQ(openFailure(other, box), HistoryCipherError::Kind::authenticationFailed);
    // Flips one bit in the nonce (0), inside the ciphertext (14, past the 12-byte nonce) and in
    // the last tag byte; each must fail authentication rather than yield altered text.
    for (const std::size_t position : {std::size_t{0}, std::size_t{14}, box.size() - 1}) {
        auto altered = box;
        altered[position] ^= 0x01;
        EXPECT_EQ(openFailure(cipher, altered), HistoryCipherError::Kind::authenticationFailed)
            << position;
    }
    // 27 bytes is one short of a 12-byte nonce plus a 16-byte tag, so the box is rejected as
    // malformed before any decryption.
    EXPECT_EQ(openFailure(cipher, std::vector<std::uint8_t>(27, 0)),
              HistoryCipherError::Kind::malformedBox);
    EXPECT_EQ(openFailure(cipher, {}), HistoryCipherError::Kind::malformedBox);
}

TEST(HistoryCipher, InvalidUtf8InsideABoxComesBackReplaced) {
    const HistoryCipher cipher(HistoryKey::random());
    // The lone byte that is not UTF-8 becomes the three-byte encoding of U+FFFD; the text around
    // it is unchanged.
    EXPECT_EQ(cipher.open(cipher.seal("ok \xff end")), "ok \xef\xbf\xbd end");
}

TEST(HistoryKey, OnlyExactly32BytesMakeAKey) {
    EXPECT_FALSE(HistoryKey::fromBytes(std::vector<std::uint8_t>(31)).has_value());
    EXPECT_FALSE(HistoryKey::fromBytes(std::vector<std::uint8_t>(33)).has_value());
    EXPECT_TRUE(HistoryKey::fromBytes(std::vector<std::uint8_t>(32)).has_value());
    // Two draws differing shows that random produces fresh bytes on each call.
    EXPECT_NE(HistoryKey::random(), HistoryKey::random());
}

}  // namespace
}  // namespace parlo
