/*
 * Feeds damaged copies of a generated micro model to WhisperModelFile::parse and the WhisperModel
 * constructor, and requires each copy either to be accepted or to be refused with a
 * WhisperModelError whose message names the fault. The good bytes are generated once and cached.
 * withInt32 patches one 32-bit word at an offset, and tensorHeader locates a tensor's header by
 * searching for its name. The four tests apply targeted damage from a table, rename and duplicate
 * tensors, cut the file at many lengths, and flip random single bits. Any exception other than
 * WhisperModelError, or a crash, fails the test.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/WhisperModel.hpp"
#include "core/whisper/WhisperModelError.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

using test::GeneratedModelSpec;
using test::WhisperModelWriter;

// Both parsing and constructing the model run, so faults caught at either stage surface here; the
// model itself is discarded.
void parseAndBind(const std::string& bytes) {
    // The span only views the string's bytes, so the string must outlive the parse.
    const std::span<const std::byte> span(reinterpret_cast<const std::byte*>(bytes.data()),
                                          bytes.size());
    const WhisperModel model(WhisperModelFile::parse(span));
}

// Parses `bytes`; returns the WhisperModelError's message, or "" when the file was accepted.
// Any other outcome (another exception, a crash, a sanitizer report) fails the test.
std::string rejection(const std::string& bytes) {
    try {
        parseAndBind(bytes);
    } catch (const WhisperModelError& error) {
        // Only WhisperModelError is caught; any other exception propagates out of the test and
        // fails it.
        return error.what();
    }
    return "";
}

const std::string& microModel() {
    // A function-local static is generated on first use and shared by every test. Tests never
    // modify it: withInt32 takes a copy, and the others build new strings.
    static const std::string bytes =
        WhisperModelWriter::bytes(GeneratedModelSpec::micro(GgmlType::q5_0));
    return bytes;
}

// Layout of the micro model: magic, 11 header words, mel header and 8 × 201 filters, vocabulary.
constexpr std::size_t kHeaderWord = 4;
// 48 bytes is the magic plus the 11 header words, 12 words of 4 bytes each.
constexpr std::size_t kFilterHeader = 48;
// 48 + 8 + 8 × 201 × 4 = 48 + 8 + 6432 = 6488, which is where the vocabulary's count word sits
// after the mel header and the filter floats.
constexpr std::size_t kVocabularyCount = kFilterHeader + 8 + 8 * 201 * 4;

std::string withInt32(std::string bytes, std::size_t offset, std::int32_t value) {
    // The value is written in host byte order over exactly one 4-byte word.
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

std::size_t tensorHeader(const std::string& bytes, const std::string& name, int dimensions) {
    const auto at = bytes.find(name);
    EXPECT_NE(at, std::string::npos);
    // A tensor header is three words (dimension count, name length, type), then one word per
    // dimension, then the name; the damage table relies on this layout. So for 2 dimensions the
    // header starts 12 + 8 = 20 bytes before the name.
    return at - 12 - 4 * static_cast<std::size_t>(dimensions);
}

TEST(DamagedModel, TableOfDamagedFilesIsRejectedWithAClearMessage) {
    const std::string& good = microModel();
    ASSERT_EQ(rejection(good), "");
    const std::size_t positions = tensorHeader(good, "encoder.positional_embedding", 2);
    const std::size_t conv1 = tensorHeader(good, "encoder.conv1.weight", 3);
    // The first token's length word follows the 4-byte vocabulary count.
    const std::size_t firstToken = kVocabularyCount + 4;

    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Each case damages the good file in a single way and gives a fragment of the expected
    // message. Some cases cut the file, one appends 3 stray bytes (read as the start of another
    // tensor header), and three set a shape's dimensions to 0x7fffffff each, whose product exceeds
    // 64 bits.
    const std::vector<Case> cases = {
        {"empty", "", "wrong magic"},
        {"wrong magic", withInt32(good, 0, 0x46464952), "wrong magic"},
        {"header cut", good.substr(0, 20), "file ends inside the header"},
        {"huge vocabulary", withInt32(good, kHeaderWord, 0x7fffffff), "vocabulary size"},
        {"negative vocabulary", withInt32(good, kHeaderWord, -5), "vocabulary size"},
        {"zero layers", withInt32(good, kHeaderWord + 4 * 4, 0), "audio layer count"},
        {"heads do not divide", withInt32(good, kHeaderWord + 3 * 4, 3), "divisible"},
        {"mel bins disagree", withInt32(good, kFilterHeader, 80), "mel filters are"},
        {"filters cut", good.substr(0, kFilterHeader + 100), "file ends inside the mel filters"},
        {"negative filter weight",
         withInt32(good, kFilterHeader + 8, static_cast<std::int32_t>(0xbf800000u)),
         "negative or not finite"},
        {"vocabulary count above size", withInt32(good, kVocabularyCount, 0x7ffffff0),
         "vocabulary count"},
        {"token length huge", withInt32(good, firstToken, 0x7fffffff), "claims"},
        {"token cut", good.substr(0, firstToken + 6), "file ends inside the vocabulary"},
        {"too many dimensions", withInt32(good, positions, 5), "dimensions"},
        {"name length huge", withInt32(good, positions + 4, 1 << 30), "name of"},
        {"unknown type", withInt32(good, positions + 8, 2), "unsupported type 2"},
        {"dimension huge", withInt32(good, positions + 12, 0x7fffffff), "needs more bytes"},
        {"dimension zero", withInt32(good, positions + 12, 0), "size 0"},
        {"element count overflow",
         withInt32(withInt32(withInt32(good, conv1 + 12, 0x7fffffff), conv1 + 16, 0x7fffffff),
                   conv1 + 20, 0x7fffffff),
         "too many elements"},
        {"rows not whole blocks", withInt32(withInt32(good, conv1 + 8, 6), conv1 + 12, 3),
         "whole blocks"},
        {"tensor data cut", good.substr(0, good.size() - 1), "needs more bytes"},
        {"trailing garbage", good + "xyz", "file ends inside a tensor header"},
        {"wrong shape", withInt32(withInt32(good, conv1 + 16, 32), conv1 + 20, 8),
         "encoder.conv1.weight is [3, 32, 8], expected [3, 8, 32]"},
        {"vocabulary too small for special tokens", withInt32(good, kHeaderWord, 100),
         "vocabulary count"},
        {"no tensors", good.substr(0, positions), "holds no tensors"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted file yields "", in which no non-empty fragment is found, so accepting any
        // damaged case fails it.
        const std::string message = rejection(c.bytes);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(DamagedModel, MissingAndDuplicateTensorsAreRejected) {
    const std::string& good = microModel();
    std::string renamed = good;
    // The replacement has the same 17 characters, so every later offset in the file stays valid.
    renamed.replace(renamed.find("decoder.ln.weight"), 17, "decoder.xx.weight");
    EXPECT_NE(rejection(renamed).find("decoder.ln.weight is missing"), std::string::npos);

    // A second copy of the last tensor appended to the file.
    const std::size_t last = tensorHeader(good, "decoder.ln.bias", 1);
    // The appended copy runs from the last tensor's header to the end of the file.
    EXPECT_NE(rejection(good + good.substr(last)).find("appears twice"), std::string::npos);
}

TEST(DamagedModel, EveryTruncationIsRejected) {
    const std::string& good = microModel();
    // The step is 1 + cut/64, so every length below 64 is tried and the step grows with the
    // length; at cut 640, for example, the next cut is 651.
    for (std::size_t cut = 0; cut < good.size(); cut += 1 + cut / 64) {
        SCOPED_TRACE(cut);
        // Every proper prefix, including the empty one, must be refused.
        EXPECT_NE(rejection(good.substr(0, cut)), "");
    }
}

TEST(DamagedModel, BitFlipsNeverCrash) {
    const std::string& good = microModel();
    std::uint64_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        // A 64-bit linear congruential step with a fixed start, so the same 3000 flips happen on
        // every run.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        std::string flipped = good;
        // Most flips land in the header and tables, where damage is most dangerous.
        const std::size_t span =
            i % 2 == 0 ? std::min<std::size_t>(good.size(), 8192) : good.size();
        // The high bits of the state pick the byte, and bits from 20 upward pick which of its
        // eight bits to flip.
        const std::size_t at = static_cast<std::size_t>(state >> 33) % span;
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << ((state >> 20) % 8)));
        // The result is ignored: only an exception other than WhisperModelError, or a crash, fails
        // this test.
        rejection(flipped);  // accepted or rejected; either way cleanly
    }
}

}  // namespace
}  // namespace parlo
