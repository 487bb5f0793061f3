#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/DecoderWeights.hpp"
#include "core/whisper/WhisperDecoder.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/tools/WhisperModelWriter.hpp"

namespace parlo {
namespace {

// The decoder on regrouped q5_0 weights against the same kernels on the stored ones: the same
// integer sums, only float additions in another order. The model has a text state of 128, so
// every matrix a token reads is regrouped, and it is read from a file, so the file's pages the
// copies replace are handed back — and read again by the stored weights' decoder afterwards.
TEST(DecoderWeights, RegroupedWeightsGiveTheStoredWeightsLogits) {
    const DotKernels grouping = DotKernels::best();
    if (grouping.q5_0Groups == nullptr) {
        GTEST_SKIP() << "this processor's kernels read q5_0 as stored";
    }
    DotKernels storedOnly = grouping;
    storedOnly.q5_0Groups = nullptr;

    const test::TempDir dir;
    auto spec = test::GeneratedModelSpec::small(GgmlType::q5_0);
    spec.hyper.audioState = spec.hyper.textState = 128;
    test::WhisperModelWriter::write(dir / "model.bin", spec);
    const WhisperModel model = WhisperModel::load(dir / "model.bin");
    const auto& h = model.hyperParameters();

    ThreadPool pool;
    LinearAlgebra groupedMath(pool, LinearAlgebra::Arithmetic::native, grouping);
    LinearAlgebra storedMath(pool, LinearAlgebra::Arithmetic::native, storedOnly);
    const DecoderWeights groupedWeights(model, groupedMath);
    const DecoderWeights storedWeights(model, storedMath);
    ASSERT_TRUE(groupedWeights.grouped());
    EXPECT_FALSE(storedWeights.grouped());
    EXPECT_EQ(groupedWeights.tokenEmbedding().type, GgmlType::q5_0x4);
    EXPECT_EQ(groupedWeights.layers().front().mlpDown.weight.type, GgmlType::q5_0x4);
    EXPECT_EQ(groupedWeights.layers().front().crossAttention.key.weight.type, GgmlType::q5_0);

    std::mt19937 random(3);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> audio(static_cast<std::size_t>(h.audioContext * h.textState));
    std::generate(audio.begin(), audio.end(), [&] { return normal(random); });
    // A prompt of ten tokens (the many-row products), then single tokens (the row kernels).
    const std::vector<WhisperToken> prompt = {1, 5, 9, 40, 41, 42, 100, 7, 3, 250};
    const std::vector<WhisperToken> next = {17, 2, 299};
    const auto logitsOf = [&](LinearAlgebra& math, const DecoderWeights& weights) {
        WhisperDecoder decoder(model, math, weights);
        decoder.setAudio(audio);
        const std::size_t lastTwo[] = {8, 9};
        auto steps = decoder.decode(prompt, lastTwo);
        for (const WhisperToken token : next) {
            const WhisperToken one[] = {token};
            const std::size_t only[] = {0};
            steps.push_back(decoder.decode(one, only).front());
        }
        return steps;
    };
    const auto grouped = logitsOf(groupedMath, groupedWeights);
    const auto stored = logitsOf(storedMath, storedWeights);
    ASSERT_EQ(grouped.size(), stored.size());
    for (std::size_t step = 0; step < grouped.size(); ++step) {
        ASSERT_EQ(grouped[step].size(), stored[step].size());
        for (std::size_t i = 0; i < grouped[step].size(); ++i) {
            ASSERT_NEAR(grouped[step][i], stored[step][i], 1e-3) << "step " << step << ", " << i;
        }
    }
}

}  // namespace
}  // namespace parlo
