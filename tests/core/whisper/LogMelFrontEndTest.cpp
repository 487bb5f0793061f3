/*
 * Checks the log-mel front end built from a generated model's mel filters. On a real speech clip,
 * its features must match an external NumPy reference script within 2e-3. On edge inputs it must
 * give the expected frame counts and finite values: all-zero audio, empty or too-short input, and
 * NaN or infinite samples. The first test loads the model from a written file; the second parses
 * the writer's bytes in memory.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/LogMelFrontEnd.hpp"
#include "core/whisper/WhisperModel.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/tools/ReferenceScript.hpp"
#include "tests/tools/TestAudio.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

using test::TestAudio;

// The features of real speech match the NumPy reference (float64 FFT) within 2e-3 of the
// scaled log value: about 1 % in power, far below what changes a transcription.
TEST(LogMelFrontEnd, MatchesTheNumPyReferenceOnSpeech) {
    const test::TempDir dir;
    const auto modelPath = dir / "model.bin";
    test::WhisperModelWriter::write(modelPath, test::GeneratedModelSpec::small(GgmlType::f16));
    const auto model = WhisperModel::load(modelPath);
    const auto speech = TestAudio::speech();
    // The exact frame count checked below relies on this fixed sample count.
    ASSERT_EQ(speech.size(), 59965u);
    TestAudio::writeFloats(dir / "speech.f32", speech);

    constexpr std::size_t kPadding = 16000;
    const LogMelFrontEnd frontEnd(model.melFilters(), 80);
    const MelSpectrogram mel = frontEnd.compute(speech, kPadding);
    // One frame per 160 samples of speech plus padding: (59965 + 16000) / 160 = 474 frames, with
    // the leftover 125 samples dropped.
    ASSERT_EQ(mel.frames, (59965u + kPadding) / 160);

    // The script gets the same model file, samples and padding, and writes its features to mel.f32
    // for an element-by-element comparison.
    test::ReferenceScript::run({"mel", modelPath.string(), (dir / "speech.f32").string(),
                                std::to_string(kPadding), (dir / "mel.f32").string()});
    const auto reference = TestAudio::readFloats(dir / "mel.f32");
    ASSERT_EQ(reference.size(), mel.values.size());
    double worst = 0;
    // Starting at 10 and -10 lets the first reference value replace both bounds.
    float low = 10, high = -10;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        worst = std::max(worst, std::fabs(double{mel.values[i]} - reference[i]));
        low = std::min(low, reference[i]);
        high = std::max(high, reference[i]);
    }
    EXPECT_LT(worst, 2e-3);
    EXPECT_NEAR(high - low, 2.0f, 1e-4);  // the 8-decade floor is reached: speech and silence
}

TEST(LogMelFrontEnd, HandlesSilenceShortInputAndDamagedSamples) {
    const test::TempDir dir;
    const auto bytes =
        test::WhisperModelWriter::bytes(test::GeneratedModelSpec::small(GgmlType::f16));
    const WhisperModel model(
        WhisperModelFile::parse({reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()}));
    const LogMelFrontEnd frontEnd(model.melFilters(), 80);

    // 1600 zero samples with no padding give 1600 / 160 = 10 frames, each value held at the floor
    // (-10 + 4) / 4 = -1.5.
    const auto silence = frontEnd.compute(std::vector<float>(1600, 0.0f), 0);
    EXPECT_EQ(silence.frames, 10u);
    for (const float v : silence.values) {
        EXPECT_FLOAT_EQ(v, (-10.0f + 4.0f) / 4.0f);
    }
    // Empty input, and three samples (fewer than one 160-sample hop), both yield zero frames
    // rather than an error.
    EXPECT_EQ(frontEnd.compute({}, 0).frames, 0u);
    EXPECT_EQ(frontEnd.compute(std::vector<float>(3, 0.5f), 0).frames, 0u);

    std::vector<float> damaged(3200, 0.1f);
    // A NaN and an infinity in the input must not spread into non-finite features.
    damaged[100] = std::nanf("");
    damaged[200] = INFINITY;
    for (const float v : frontEnd.compute(damaged, 0).values) {
        EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace
}  // namespace parlo
