#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/LogMelFrontEnd.hpp"
#include "core/whisper/WhisperDecoder.hpp"
#include "core/whisper/WhisperEncoder.hpp"
#include "core/whisper/WindowDecoder.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/tools/ReferenceScript.hpp"
#include "tests/tools/TestAudio.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

using test::TestAudio;

double largestDifference(const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::fabs(double{a[i]} - b[i]));
    }
    return worst;
}

struct ForwardCase {
    const char* name;
    test::GeneratedModelSpec spec;
    std::size_t window;  // which window of the speech to encode
};

void PrintTo(const ForwardCase& c, std::ostream* out) {
    *out << c.name;
}

class ForwardPass : public testing::TestWithParam<ForwardCase> {};

// Against the float64 NumPy reference (values of order 1): the encoder output agrees within 1e-4
// (float32 rounding gives about 2e-6 here); the logits after the start sequence within 2e-3,
// since the decoder keeps the encoded audio's keys and values in half precision (about 2e-4
// here); greedy decoding under the suppression rules picks the same tokens.
TEST_P(ForwardPass, MatchesTheNumPyReference) {
    const test::TempDir dir;
    const auto modelPath = dir / "model.bin";
    test::WhisperModelWriter::write(modelPath, GetParam().spec);
    const auto model = WhisperModel::load(modelPath);
    const auto& v = model.vocabulary();

    ThreadPool pool(2);
    LinearAlgebra math(pool);
    WhisperEncoder encoder(model, math);
    const LogMelFrontEnd frontEnd(model.melFilters(), 80);
    const auto speech = TestAudio::speech();
    const MelSpectrogram mel = frontEnd.compute(speech, encoder.windowFrames() * 160);

    const std::size_t first = encoder.windowFrames() * GetParam().window;
    std::vector<float> window;
    for (int bin = 0; bin < 80; ++bin) {
        for (std::size_t t = 0; t < encoder.windowFrames(); ++t) {
            window.push_back(mel.at(bin, first + t));
        }
    }
    TestAudio::writeFloats(dir / "window.f32", window);
    const std::vector<WhisperToken> start = {v.startOfTranscript, *v.languageToken("en"),
                                             v.transcribe, v.noTimestamps};
    constexpr int kSteps = 12;
    std::vector<std::string> arguments = {"forward", modelPath.string(),
                                          (dir / "window.f32").string(), std::to_string(kSteps),
                                          (dir / "ref").string()};
    for (const auto token : start) {
        arguments.push_back(std::to_string(token));
    }
    test::ReferenceScript::run(arguments);

    const auto encoded = encoder.encode(mel, first);
    EXPECT_LT(largestDifference(encoded, TestAudio::readFloats(dir / "ref.encoder")), 1e-4);

    WhisperDecoder decoder(model, math);
    decoder.setAudio(encoded);
    const std::size_t last[] = {start.size() - 1};
    const auto logits = decoder.decode(start, last).front();
    EXPECT_LT(largestDifference(logits, TestAudio::readFloats(dir / "ref.logits")), 2e-3);

    WindowDecoder windows(model, decoder);
    std::mt19937 random(0);
    const auto greedy = windows.decode({}, start, 0.0, kSteps, random);
    std::vector<WhisperToken> expected;
    std::ifstream tokens(dir / "ref.tokens");
    for (WhisperToken t; tokens >> t;) {
        if (t != v.endOfText) {
            expected.push_back(t);
        }
    }
    EXPECT_EQ(greedy.tokens, expected);
    EXPECT_FALSE(greedy.tokens.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Models, ForwardPass,
    testing::Values(ForwardCase{"small_f16", test::GeneratedModelSpec::small(GgmlType::f16), 1},
                    ForwardCase{"small_q5_0", test::GeneratedModelSpec::small(GgmlType::q5_0), 1},
                    ForwardCase{"wide_q8_0", test::GeneratedModelSpec::wide(GgmlType::q8_0), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace parlo
