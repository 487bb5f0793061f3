#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/DotKernels.hpp"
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

double largestDifference(std::span<const float> a, std::span<const float> b) {
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::fabs(double{a[i]} - b[i]));
    }
    return worst;
}

template <typename T>
std::vector<T> readLines(const std::filesystem::path& path) {
    std::vector<T> values;
    std::ifstream in(path);
    for (T value; in >> value;) {
        values.push_back(value);
    }
    return values;
}

struct ForwardCase {
    const char* name;
    test::GeneratedModelSpec spec;
    std::size_t window;  // which window of the speech to encode
};

void PrintTo(const ForwardCase& c, std::ostream* out) {
    *out << c.name;
}

// Tolerances against the float64 NumPy reference, for values of order 1 (the logits of these
// models spread with a standard deviation of about 1.5).
// - The 32-bit path: the encoder output within 1e-4 (float32 rounding gives about 2e-6 here), the
//   logits within 2e-3, since the decoder keeps the encoded audio's keys and values in half
//   precision (about 2e-4 here).
// - The native path multiplies q8_0 and q5_0 weights by activations rounded to 8 bits per block
//   of 32, a relative error of up to 1/254 per value that averages out over each dot product: the
//   encoder output and the logits stay within 0.1 (about 0.04 and 0.07 here). For a trained model
//   that is noise: its logits spread over tens of units, 0.1 changes a probability by at most 10 %
//   of itself, and greedy decoding can only choose differently where its two best tokens were
//   within 0.2 of each other, a near-tie in which the model is undecided anyway.
// - On a processor with a tile unit the encoder's products run in bfloat16 (8 significant bits, a
//   relative error of up to 1/512 per value, averaging out the same way) for every weight type:
//   an f16 model's encoder output stays within the same 0.1 (about 0.02 here). Elsewhere
//   half-precision weights are widened to floats, and the encoder keeps the 32-bit tolerance.
// - The native decoder keeps the encoded audio's keys and values in 8 bits, a scale per head and
//   audio row (a relative error of up to 1/254 per value): every model's logits stay within the
//   same 0.1 (about 0.005 for the f32 model).
constexpr double kNativeRounded = 0.1;

class ForwardPass : public testing::TestWithParam<ForwardCase> {};

// The encoder output and the logits of every step of the reference's greedy decoding (each path
// fed the reference's tokens), in the 32-bit arithmetic and in the native one of every kernel set
// the processor runs; then, for each of those, greedy decoding under the suppression
// rules picks the reference's tokens, except at a step whose two best tokens were within twice
// the tolerance (each of the two may move by it), where a different choice is no fault.
TEST_P(ForwardPass, MatchesTheNumPyReference) {
    const test::TempDir dir;
    const auto modelPath = dir / "model.bin";
    test::WhisperModelWriter::write(modelPath, GetParam().spec);
    const auto model = WhisperModel::load(modelPath);
    const auto& v = model.vocabulary();
    const auto vocabulary = static_cast<std::size_t>(v.size());

    ThreadPool pool(2);

    LinearAlgebra float32(pool, LinearAlgebra::Arithmetic::float32);
    const LogMelFrontEnd frontEnd(model.melFilters(), 80);
    const auto speech = TestAudio::speech();
    const std::size_t frames = WhisperEncoder(model, float32).windowFrames();
    const MelSpectrogram mel = frontEnd.compute(speech, frames * 160);

    const std::size_t first = frames * GetParam().window;
    std::vector<float> window;
    for (int bin = 0; bin < 80; ++bin) {
        for (std::size_t t = 0; t < frames; ++t) {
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
    const auto referenceTokens = readLines<WhisperToken>(dir / "ref.tokens");
    const auto referenceMargins = readLines<double>(dir / "ref.margins");
    const auto referenceSteps = TestAudio::readFloats(dir / "ref.steps");
    ASSERT_EQ(referenceSteps.size(), referenceTokens.size() * vocabulary);
    ASSERT_EQ(referenceMargins.size(), referenceTokens.size());

    const auto referenceEncoder = TestAudio::readFloats(dir / "ref.encoder");
    // The encoder output within its tolerance, then the logits of each of the reference's steps.
    const auto stepsOf = [&](LinearAlgebra& math, double encoderTolerance, double tolerance) {
        const auto encoded = WhisperEncoder(model, math).encode(mel, first);
        EXPECT_LT(largestDifference(encoded, referenceEncoder), encoderTolerance);
        const DecoderWeights weights(model, math);
        WhisperDecoder decoder(model, math, weights);
        decoder.setAudio(encoded);
        const std::size_t last[] = {start.size() - 1};
        const std::size_t only[] = {0};
        std::vector<std::vector<float>> steps = {decoder.decode(start, last).front()};
        for (std::size_t i = 0; i + 1 < referenceTokens.size(); ++i) {
            const WhisperToken next[] = {referenceTokens[i]};
            steps.push_back(decoder.decode(next, only).front());
        }
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_LT(largestDifference(
                          steps[i], std::span(referenceSteps).subspan(i * vocabulary, vocabulary)),
                      tolerance)
                << "step " << i;
        }
        return steps;
    };
    std::vector<std::vector<float>> exact;
    {
        SCOPED_TRACE("32-bit");
        exact = stepsOf(float32, 1e-4, 2e-3);
    }

    // The native arithmetic of every kernel set this processor runs: OpenBLAS on expanded
    // weights, integer panels or tiles in the encoder, each set's dot products in the decoder.
    const GgmlType type = GetParam().spec.matrixType;
    for (const DotKernels* kernels : DotKernels::supported()) {
        SCOPED_TRACE(kernels->name);
        LinearAlgebra native(pool, LinearAlgebra::Arithmetic::native, *kernels);
        const bool roundedEncoder = type == GgmlType::q8_0 || type == GgmlType::q5_0 ||
                                    (type == GgmlType::f16 && kernels->tileProduct != nullptr);
        const auto steps = stepsOf(native, roundedEncoder ? kNativeRounded : 2e-3, kNativeRounded);
        for (std::size_t i = 0; i < exact.size(); ++i) {
            EXPECT_LT(largestDifference(steps[i], exact[i]), kNativeRounded) << "step " << i;
        }

        const DecoderWeights weights(model, native);
        WhisperDecoder decoder(model, native, weights);
        decoder.setAudio(WhisperEncoder(model, native).encode(mel, first));
        WindowDecoder windows(model, decoder);
        std::mt19937 random(0);
        const auto greedy = windows.decode({}, start, 0.0, kSteps, random);
        for (std::size_t i = 0; i < referenceTokens.size(); ++i) {
            if (referenceTokens[i] == v.endOfText) {
                EXPECT_EQ(greedy.tokens.size(), i);
                break;
            }
            ASSERT_LT(i, greedy.tokens.size());
            if (greedy.tokens[i] != referenceTokens[i]) {
                EXPECT_LE(referenceMargins[i], 2 * kNativeRounded) << "token " << i;
                break;  // a near-tie went the other way; the contexts differ from here on
            }
        }
        EXPECT_FALSE(greedy.tokens.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ForwardPass,
    testing::Values(ForwardCase{"small_f32", test::GeneratedModelSpec::small(GgmlType::f32), 1},
                    ForwardCase{"small_f16", test::GeneratedModelSpec::small(GgmlType::f16), 1},
                    ForwardCase{"small_q5_0", test::GeneratedModelSpec::small(GgmlType::q5_0), 1},
                    ForwardCase{"wide_q8_0", test::GeneratedModelSpec::wide(GgmlType::q8_0), 0},
                    ForwardCase{"wide_q5_0", test::GeneratedModelSpec::wide(GgmlType::q5_0), 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace parlo
