/*
 * Checks the vector kernels against double-precision results computed inline. The kernels are the
 * exponentials used for softmax weights, GELU, layer normalisation, and one head's attention over
 * half-precision keys and values and over paired 8-bit ones. Counts are chosen around the kernels'
 * vector widths and their tails. A sentinel placed past each output shows that nothing is written
 * beyond the requested count. The paired-byte test repeats for every kernel set
 * VectorMath::supportedPairedKernels reports on this processor.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/Float16.hpp"
#include "core/whisper/VectorMath.hpp"

namespace parlo {
namespace {

TEST(VectorMath, ExpAndGeluMatchTheLibraryFunctions) {
    std::vector<float> inputs;
    // Inputs from -30 to 30 in steps of 0.0137 (about 4380 values) cover both tails of exp and
    // GELU.
    for (float x = -30.0f; x <= 30.0f; x += 0.0137f) {
        inputs.push_back(x);
    }
    std::vector<float> exps = inputs;
    // shiftedExp replaces each value by exp(x - 2) in place and returns their sum, compared below
    // with the double sum within a relative 1e-5.
    const float sum = VectorMath::shiftedExp(exps.data(), exps.size(), 2.0f);
    double expected = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const double exact = std::exp(double{inputs[i]} - 2.0);
        expected += exact;
        // The float subtraction x - 2 already rounds by up to |x - 2| · 6e-8 in the exponent.
        const double tolerance = 3e-7 + 1.2e-7 * std::fabs(double{inputs[i]} - 2.0);
        EXPECT_NEAR(exps[i], exact, tolerance * exact) << inputs[i];
    }
    EXPECT_NEAR(sum, expected, 1e-5 * expected);

    // The same shifted by the largest value, into another array, for counts around the vector
    // steps (the largest input comes last, so each count has its own shift).
    for (const std::size_t count : {std::size_t{1}, std::size_t{7}, std::size_t{16},
                                    std::size_t{17}, std::size_t{33}, inputs.size()}) {
        SCOPED_TRACE(std::to_string(count) + " values");
        // The inputs rise, so the largest of the first count values is the last one, and every
        // exp(x - top) is at most 1.
        const double top = inputs[count - 1];
        // One extra slot holding -1 shows whether expWeights writes past count.
        std::vector<float> weights(count + 1, -1.0f);
        double exactSum = 0;
        // expWeights reads inputs without changing them and writes exp(x - largest) into weights,
        // returning their sum.
        const float weightSum = VectorMath::expWeights(inputs.data(), count, weights.data());
        for (std::size_t i = 0; i < count; ++i) {
            const double exact = std::exp(double{inputs[i]} - top);
            exactSum += exact;
            EXPECT_NEAR(weights[i], exact, (3e-7 + 1.2e-7 * std::fabs(inputs[i] - top)) * exact)
                << inputs[i];
        }
        EXPECT_NEAR(weightSum, exactSum, 1e-5 * exactSum);
        EXPECT_EQ(weights[count], -1.0f);  // nothing written past the last
    }

    std::vector<float> gelus = inputs;
    VectorMath::gelu(gelus.data(), gelus.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const double x = inputs[i];
        const double exact = 0.5 * x * (1.0 + std::erf(x / std::sqrt(2.0)));
        // The reference is the exact erf form of GELU; the tolerance is 1e-6 absolute for |x| up
        // to 1 and relative above.
        EXPECT_NEAR(gelus[i], exact, 1e-6 * std::max(1.0, std::fabs(x))) << x;
    }
}

// Layer normalisation against doubles, for counts around the vector step of eight.
TEST(VectorMath, LayerNormMatchesDoubleArithmetic) {
    std::mt19937 random(4);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    // Counts below, at and above the step of eight, plus 1283, which leaves a tail of three (1283
    // = 160 · 8 + 3).
    for (const std::size_t count : {1, 7, 8, 13, 64, 1283}) {
        SCOPED_TRACE(std::to_string(count) + " values");
        std::vector<float> x(count), gain(count), bias(count), out(count + 1, 7.0f);
        for (std::size_t i = 0; i < count; ++i) {
            // Mean 3 and spread 2, so the kernel must remove a clearly non-zero mean.
            x[i] = 3.0f + 2.0f * normal(random);
            gain[i] = normal(random);
            bias[i] = normal(random);
        }
        VectorMath::layerNorm(x.data(), count, gain.data(), bias.data(), out.data());
        double mean = 0, variance = 0;
        for (const float v : x) {
            mean += v;
        }
        mean /= static_cast<double>(count);
        for (const float v : x) {
            variance += (v - mean) * (v - mean);
        }
        variance /= static_cast<double>(count);
        for (std::size_t i = 0; i < count; ++i) {
            // Biased variance (divided by count) with 1e-5 added inside the square root: the form
            // the kernel's output is held to.
            const double expected = (x[i] - mean) / std::sqrt(variance + 1e-5) * gain[i] + bias[i];
            EXPECT_NEAR(out[i], expected, 1e-5 * (1.0 + std::fabs(expected))) << i;
        }
        EXPECT_EQ(out[count], 7.0f);  // nothing written past the last
    }
}

// One head's attention over half-precision keys (transposed) and values: against double sums, for
// row and dimension counts around the vector steps and their tails.
TEST(VectorMath, HalfPrecisionAttentionKernelsMatchDoubleSums) {
    std::mt19937 random(5);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    // Row counts straddle 8 and 32 and dimension counts straddle 8, 32 and 64, so both the vector
    // loops and their tails run.
    for (const std::size_t rows : {1, 7, 8, 31, 32, 33, 70}) {
        for (const std::size_t dimensions : {3, 8, 32, 64, 72}) {
            SCOPED_TRACE(std::to_string(rows) + " rows × " + std::to_string(dimensions));
            // Keys are stored by dimension, row j of dimension d at d * stride + j, with 5 spare
            // slots per dimension; the kernel must follow the stride rather than assume packed
            // rows.
            const std::size_t stride = rows + 5;
            std::vector<std::uint16_t> keys(dimensions * stride), values(rows * dimensions);
            for (auto& k : keys) {
                k = Float16::fromFloat(normal(random));
            }
            for (auto& v : values) {
                v = Float16::fromFloat(normal(random));
            }
            std::vector<float> q(dimensions), weights(rows);
            for (auto& v : q) {
                v = normal(random);
            }
            for (auto& w : weights) {
                w = normal(random);
            }
            std::vector<float> scores(rows), out(dimensions);
            VectorMath::transposedScores(q.data(), keys.data(), dimensions, rows, stride, 0.5f,
                                         scores.data());
            // Values are packed by row, element (j, d) at j * dimensions + d, and weighted by the
            // given weights without normalising them.
            VectorMath::weightedSum(weights.data(), values.data(), rows, dimensions, out.data());
            for (std::size_t j = 0; j < rows; ++j) {
                double expected = 0;
                for (std::size_t d = 0; d < dimensions; ++d) {
                    expected += double{q[d]} * Float16::toFloat(keys[d * stride + j]);
                }
                // The tolerance grows with the dimension count because each added product brings
                // its own float rounding.
                EXPECT_NEAR(scores[j], 0.5 * expected, 1e-5 * dimensions) << j;
            }
            for (std::size_t d = 0; d < dimensions; ++d) {
                double expected = 0;
                for (std::size_t j = 0; j < rows; ++j) {
                    expected += double{weights[j]} * Float16::toFloat(values[j * dimensions + d]);
                }
                EXPECT_NEAR(out[d], expected, 1e-5 * rows) << d;
            }
        }
    }
}

// One head's attention over 8-bit keys and values in pairs, on every instruction set the processor
// runs, against double sums of the bytes: row and dimension counts around the vector steps (16 and
// 64 lanes, 8 and 32 on AVX2), odd counts (a pair half padding), strides past the data with the
// padding full of bytes that must meet only zeros, and more pairs than one 32-bit sum may take.
TEST(VectorMath, PairedByteAttentionKernelsMatchDoubleSums) {
    std::mt19937 random(6);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_int_distribution<int> byte(-128, 127);
    struct Case {
        std::size_t rows, dimensions;
    };
    constexpr Case kCases[] = {{1, 64},  {7, 3},   {16, 64},  {17, 24},
                               {37, 72}, {64, 63}, {100, 32}, {300, 600}};
    // The enum value of each kernel set names it in the trace, since the loop repeats every case
    // per set.
    for (const auto kernels : VectorMath::supportedPairedKernels()) {
        SCOPED_TRACE("kernels " + std::to_string(static_cast<int>(kernels)));
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::to_string(c.rows) + " rows × " + std::to_string(c.dimensions));
            // Round up to a multiple of 16 and add 16 more, so every stride has padding past the
            // data: 17 gives 32 + 16 = 48.
            const auto roundUp16 = [](std::size_t n) { return (n + 15) / 16 * 16 + 16; };
            const std::size_t keyStride = roundUp16(c.rows), valueStride = roundUp16(c.dimensions);
            std::vector<std::int8_t> keys((c.dimensions + 1) / 2 * keyStride * 2);
            std::vector<std::int8_t> values((c.rows + 1) / 2 * valueStride * 2);
            for (auto& k : keys) {
                k = static_cast<std::int8_t>(byte(random));
            }
            for (auto& v : values) {
                v = static_cast<std::int8_t>(byte(random));
            }
            // Keys come in pairs of dimensions: (d, j) sits at ((d / 2) · keyStride + j) · 2 + d %
            // 2. With keyStride 48, (3, 5) is at (48 + 5) · 2 + 1 = 107.
            const auto key = [&](std::size_t d, std::size_t j) {
                return keys[(d / 2 * keyStride + j) * 2 + d % 2];
            };
            // Values pair rows the same way: (j, d) sits at ((j / 2) · valueStride + d) · 2 + j %
            // 2, so an odd row count leaves half of the last pair as padding.
            const auto value = [&](std::size_t j, std::size_t d) {
                return values[(j / 2 * valueStride + d) * 2 + j % 2];
            };
            std::vector<float> q(c.dimensions), weights(c.rows), keyScales(c.rows);
            for (auto& v : q) {
                v = normal(random);
            }
            for (auto& w : weights) {
                // The weights are non-negative, like softmax weights.
                w = std::fabs(normal(random));
            }
            for (auto& s : keyScales) {
                // Each row's key scale, from 0.01 up, multiplies that row's byte dot product into
                // a float score.
                s = 0.01f + std::fabs(normal(random)) * 0.02f;
            }
            // One extra slot of 7 in each output shows whether a kernel writes past its rows or
            // dimensions.
            std::vector<float> scores(c.rows + 1, 7.0f), out(c.dimensions + 1, 7.0f);
            VectorMath::pairedScores(q.data(), keys.data(), keyScales.data(), c.dimensions, c.rows,
                                     keyStride, 0.5f, scores.data(), kernels);
            VectorMath::pairedWeightedSum(weights.data(), values.data(), c.rows, c.dimensions,
                                          valueStride, out.data(), kernels);
            for (std::size_t j = 0; j < c.rows; ++j) {
                double expected = 0, magnitude = 0;
                for (std::size_t d = 0; d < c.dimensions; ++d) {
                    expected += double{q[d]} * key(d, j);
                    magnitude += std::fabs(double{q[d]} * key(d, j));
                }
                // The tolerance scales with the sum of absolute products, so a large sum that
                // cancels to a small result is not held to that result's size.
                EXPECT_NEAR(scores[j], 0.5 * keyScales[j] * expected,
                            1e-4 * keyScales[j] * magnitude)
                    << j;
            }
            EXPECT_EQ(scores[c.rows], 7.0f);  // past the last row: untouched
            for (std::size_t d = 0; d < c.dimensions; ++d) {
                double expected = 0, magnitude = 0;
                for (std::size_t j = 0; j < c.rows; ++j) {
                    expected += double{weights[j]} * value(j, d);
                    magnitude += std::fabs(double{weights[j]} * value(j, d));
                }
                EXPECT_NEAR(out[d], expected, 1e-4 * magnitude) << d;
            }
            EXPECT_EQ(out[c.dimensions], 7.0f);
        }
    }
}

}  // namespace
}  // namespace parlo
