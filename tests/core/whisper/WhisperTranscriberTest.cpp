/*
 * Runs WhisperTranscriber over the small generated q8_0 model and observes each decoded window
 * through the onWindow callback. The fixture parses the model from an in-memory byte string. The
 * tests then check the temperature fallback rule, that repeated calls give the same text,
 * greedy-only decoding when only 0.0 is allowed, and how much audio it takes to produce a window.
 * isValidUtf8 checks that segments assembled from tokens never contain a split multibyte
 * character.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/WhisperTranscriber.hpp"
#include "tests/tools/TestAudio.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

// The small model's window is 1.28 s, so the 3.75 s of speech take three windows.
class WhisperTranscriberTest : public testing::Test {
  protected:
    // bytes_ is declared before model_, so the string is filled before it is parsed. Members are
    // destroyed in reverse order, so model_ never outlives the bytes it views.
    WhisperTranscriberTest()
        : bytes_(test::WhisperModelWriter::bytes(test::GeneratedModelSpec::small(GgmlType::q8_0))),
          model_(std::make_shared<const WhisperModel>(WhisperModelFile::parse(
              {reinterpret_cast<const std::byte*>(bytes_.data()), bytes_.size()}))) {}

    std::string bytes_;
    std::shared_ptr<const WhisperModel> model_;
};

// Reads the length from each lead byte: under 0x80 means one byte, 110xxxxx two, 1110xxxx three
// and 11110xxx four. Anything else fails. For example, for 0xC3 0xA9, 0xC3 >> 5 == 6 gives length
// 2, and 0xA9 & 0xC0 == 0x80 passes.
bool isValidUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80         ? 1
                                   : (lead >> 5) == 6  ? 2
                                   : (lead >> 4) == 14 ? 3
                                   : (lead >> 3) == 30 ? 4
                                                       : 0;
        // A sequence cut off by the end of the text is invalid.
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST_F(WhisperTranscriberTest, DecodesEachWindowWithTemperatureFallback) {
    std::vector<WindowDecoding> windows;
    WhisperTranscriber::Options options;
    options.onWindow = [&](const WindowDecoding& w, bool) { windows.push_back(w); };
    WhisperTranscriber transcriber(model_, options);
    const auto speech = test::TestAudio::speech();

    const auto segments = transcriber.transcribe(speech);
    // The fixture's 3.75 s take three windows, each reported once whatever temperatures it went
    // through.
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_LE(segments.size(), 3u);
    for (const auto& segment : segments) {
        EXPECT_FALSE(segment.empty());
        EXPECT_NE(segment.front(), ' ');
        EXPECT_NE(segment.back(), ' ');
        EXPECT_TRUE(isValidUtf8(segment)) << segment;
    }
    bool fellBack = false;
    for (const auto& w : windows) {
        // The test's own criteria: a window has failed when its compression ratio is above 2.4 or
        // its mean log probability is below -1.0.
        const bool failed = w.compressionRatio > 2.4 || w.averageLogProbability < -1.0;
        const bool silent = w.noSpeechProbability > 0.6;
        // A window is kept at a temperature only when it looks right there, or at the last one.
        EXPECT_TRUE(!failed || silent || w.temperature == 1.0);
        fellBack = fellBack || w.temperature > 0.0;
        EXPECT_LE(w.tokens.size(), 32u);  // half the text context
    }
    EXPECT_TRUE(fellBack);  // random weights make greedy decoding repeat itself

    // The same recording always gives the same text.
    windows.clear();
    EXPECT_EQ(transcriber.transcribe(speech), segments);
}

TEST_F(WhisperTranscriberTest, GreedyOnlyWhenNoFallbackTemperatures) {
    std::vector<double> temperatures;
    WhisperTranscriber::Options options;
    options.temperatures = {0.0};
    options.onWindow = [&](const WindowDecoding& w, bool) {
        temperatures.push_back(w.temperature);
    };
    WhisperTranscriber transcriber(model_, options);
    transcriber.transcribe(test::TestAudio::speech());
    // With only 0.0 allowed, each of the three windows is decoded greedily, even where it would
    // have counted as failed.
    EXPECT_EQ(temperatures, std::vector<double>(3, 0.0));
}

TEST_F(WhisperTranscriberTest, NoWindowsForEmptyOrTinyInput) {
    int windows = 0;
    WhisperTranscriber::Options options;
    options.onWindow = [&](const WindowDecoding&, bool) { ++windows; };
    WhisperTranscriber transcriber(model_, options);
    EXPECT_TRUE(transcriber.transcribe({}).empty());
    // 100 samples, less than one frame, yield nothing, just like no samples at all.
    EXPECT_TRUE(transcriber.transcribe(std::vector<float>(100, 0.1f)).empty());
    EXPECT_EQ(windows, 0);
    // One frame of audio is one window.
    transcriber.transcribe(std::vector<float>(160, 0.0f));
    EXPECT_EQ(windows, 1);
}

}  // namespace
}  // namespace parlo
