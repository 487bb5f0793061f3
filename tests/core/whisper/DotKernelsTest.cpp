/*
 * Tests every supported DotKernels set against plain C++ or double-precision sums. Covered are
 * q8_0 and q5_0 block dot products, f16 rows, many-row panel and tile products, q5_0 regrouped
 * four blocks at a time, and the activation quantiser behind ActivationBlocks. Weights and
 * activations come from seeded generators. Activations are mostly quantised with
 * portableDotKernels, so every set reads identical input bytes, and the last test checks that each
 * set's own quantiser produces those same bytes. References sum the dequantised terms in double,
 * and tolerances scale with the total magnitude of the terms.
 */
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/whisper/ActivationBlocks.hpp"
#include "core/whisper/BFloat16Rows.hpp"
#include "core/whisper/Dequantize.hpp"
#include "core/whisper/DotKernels.hpp"
#include "core/whisper/Float16.hpp"
#include "core/whisper/Q5_0Groups.hpp"

namespace parlo {
namespace {

// Random blocks of a type: any bytes, with a scale in a plausible range (and a few negative).
std::vector<std::byte> randomBlocks(GgmlType type, std::size_t blocks, std::mt19937& random) {
    // Each block's first two bytes hold a float16 scale; all remaining bytes are random, so every
    // stored quant pattern can occur.
    const std::size_t size = traitsOf(type).bytesPerBlock;
    std::vector<std::byte> data(blocks * size);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_real_distribution<float> scale(-0.02f, 0.05f);
    for (std::size_t b = 0; b < blocks; ++b) {
        std::byte* at = data.data() + b * size;
        const std::uint16_t half = Float16::fromFloat(scale(random));
        std::memcpy(at, &half, 2);
        for (std::size_t j = 2; j < size; ++j) {
            at[j] = static_cast<std::byte>(byte(random));
        }
    }
    return data;
}

// Activations of several magnitudes, one block of zeros, one of extremes.
std::vector<float> randomActivations(std::size_t count, std::mt19937& random) {
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Blocks cycle by index: i/32 % 3 == 0 scales by 20, the others by 0.3. For example, i =
        // 100 is in block 3 and is large.
        x[i] = normal(random) * (i / 32 % 3 == 0 ? 20.0f : 0.3f);
    }
    // When there are at least 96 values, block 1 (values 32 to 63) becomes all zeros and block 2
    // (64 to 95) alternates ±1e4, replacing their random values.
    if (count >= 96) {
        std::fill_n(x.begin() + 32, 32, 0.0f);
        for (std::size_t i = 64; i < 96; ++i) {
            x[i] = i % 2 == 0 ? 1e4f : -1e4f;
        }
    }
    return x;
}

// The exact sum of the dequantised weights times the dequantised activations, and the sum of the
// terms' magnitudes (the scale of the float rounding the kernels may differ by).
std::pair<double, double> exactDot(const std::vector<float>& weights, const std::int8_t* values,
                                   const float* scales, std::size_t count) {
    double sum = 0, magnitude = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Activations carry one scale per 32-value block, hence i / 32.
        const double term = double{weights[i]} * scales[i / 32] * values[i];
        sum += term;
        magnitude += std::fabs(term);
    }
    return {sum, magnitude};
}

// Block counts around the two-block steps of the wide kernels and their odd tails; half-precision
// lengths around their 8-, 16- and 32-value steps.
constexpr std::size_t kBlockCounts[] = {1, 2, 3, 4, 5, 7, 12, 17, 160};
constexpr std::size_t kHalfCounts[] = {1,  3,  7,  8,  9,  15,  16,  17,
                                       31, 32, 33, 47, 64, 100, 384, 1283};

TEST(DotKernels, EverySetGivesTheExactSumOnRandomBlocks) {
    std::mt19937 random(7);
    // supported() lists the sets this processor can run; each is checked separately.
    for (const DotKernels* kernels : DotKernels::supported()) {
        SCOPED_TRACE(kernels->name);
        for (const GgmlType type : {GgmlType::q8_0, GgmlType::q5_0}) {
            for (const std::size_t blocks : kBlockCounts) {
                SCOPED_TRACE(std::string(nameOf(type)) + " × " + std::to_string(blocks));
                const std::size_t count = blocks * 32;
                const auto weights = randomBlocks(type, blocks, random);
                const auto x = randomActivations(count, random);
                ActivationBlocks activations;
                // Quantising with the portable kernels fixes the row's bytes, so only the dot
                // kernel under test varies.
                activations.assign(x.data(), 1, count, portableDotKernels());
                const ActivationRow row = activations.row(0);
                const auto [exact, magnitude] = exactDot(dequantizeToVector(type, weights, count),
                                                         row.values, row.scales, count);
                const auto kernel = type == GgmlType::q8_0 ? kernels->q8_0 : kernels->q5_0;
                // The added 1e-30 keeps the bound positive when every term is zero and magnitude
                // is 0.
                EXPECT_NEAR(kernel(weights.data(), row, blocks), exact, 1e-6 * magnitude + 1e-30);
            }
        }
        for (const std::size_t count : kHalfCounts) {
            SCOPED_TRACE("f16 × " + std::to_string(count));
            // f16 weights are 2 bytes each. expanded holds the values after float16 rounding, so
            // the reference uses exactly what the kernel reads.
            std::vector<std::byte> weights(2 * count);
            std::vector<float> expanded(count);
            std::normal_distribution<float> normal(0.0f, 0.1f);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint16_t half = Float16::fromFloat(normal(random));
                std::memcpy(weights.data() + 2 * i, &half, 2);
                expanded[i] = Float16::toFloat(half);
            }
            // Counts under 96 lack the zero and extreme blocks, so those lengths test only random
            // values.
            const auto x = randomActivations(count, random);
            double exact = 0, magnitude = 0;
            for (std::size_t i = 0; i < count; ++i) {
                exact += double{expanded[i]} * x[i];
                magnitude += std::fabs(double{expanded[i]} * x[i]);
            }
            EXPECT_NEAR(kernels->f16(weights.data(), x.data(), count), exact, 1e-6 * magnitude);
        }
    }
}

// Many rows at once against the plain C++ dot products, row by row: tiles of six rows and their
// remainders, panels of 32 weight rows and a last partial one, a range of blocks, accumulating.
TEST(DotKernels, PanelProductsMatchTheRowByRowSums) {
    struct Case {
        // rows are activation rows; weightRows rows of blocks × 32 columns; firstBlock and
        // usedBlocks select the block range read from each weight row.
        std::size_t rows, weightRows, blocks, firstBlock, usedBlocks;
    };
    constexpr Case kCases[] = {{1, 32, 1, 0, 1},  {5, 40, 3, 0, 3}, {6, 7, 2, 0, 2},
                               {13, 64, 5, 2, 3}, {8, 33, 4, 1, 2}, {25, 96, 12, 4, 8}};
    std::mt19937 random(11);
    for (const DotKernels* kernels : DotKernels::supported()) {
        // Sets without a panel product are skipped, not failed.
        if (kernels->panelProduct == nullptr) {
            continue;
        }
        SCOPED_TRACE(kernels->name);
        for (const GgmlType type : {GgmlType::q8_0, GgmlType::q5_0}) {
            for (const Case& c : kCases) {
                SCOPED_TRACE(std::string(nameOf(type)) + " rows " + std::to_string(c.rows) +
                             " weight rows " + std::to_string(c.weightRows) + " blocks " +
                             std::to_string(c.firstBlock) + "+" + std::to_string(c.usedBlocks));
                const auto data = randomBlocks(type, c.weightRows * c.blocks, random);
                const WeightMatrix w{type, static_cast<std::int64_t>(c.weightRows),
                                     static_cast<std::int64_t>(c.blocks * 32), data};
                const auto x = randomActivations(c.rows * c.usedBlocks * 32, random);
                ActivationBlocks activations;
                activations.assign(x.data(), c.rows, c.usedBlocks * 32, portableDotKernels());
                // Three spare floats follow each output row. With 40 weight rows ldy is 43, and
                // y[i*43+40] must still read 1 afterwards.
                const std::size_t ldy = c.weightRows + 3;
                // y starts at 1 and the final true asks the kernel to accumulate, so each result
                // must be 1 plus the dot product.
                std::vector<float> y(c.rows * ldy, 1.0f);
                std::vector<std::byte> scratch;
                // One call per panel, with y offset to that panel's first column. With 32-row
                // panels, 40 weight rows take calls at 0 and 32, the second covering rows 32 to
                // 39.
                for (std::int64_t first = 0; first < w.rows; first += DotKernels::kPanelRows) {
                    kernels->panelProduct(activations, w, c.firstBlock, c.usedBlocks, first,
                                          scratch, y.data() + first, ldy, true);
                }
                const auto dot =
                    type == GgmlType::q8_0 ? portableDotKernels().q8_0 : portableDotKernels().q5_0;
                const std::size_t blockBytes = traitsOf(type).bytesPerBlock;
                for (std::size_t i = 0; i < c.rows; ++i) {
                    for (std::size_t j = 0; j < c.weightRows; ++j) {
                        // The reference starts the weight row firstBlock blocks in, matching the
                        // kernel's block range.
                        const float expected = 1.0f + dot(w.row(static_cast<std::int64_t>(j)) +
                                                              c.firstBlock * blockBytes,
                                                          activations.row(i), c.usedBlocks);
                        // The bound is relative, with a floor of 1e-4 near zero.
                        EXPECT_NEAR(y[i * ldy + j], expected, 1e-4f * (1.0f + std::fabs(expected)))
                            << i << ", " << j;
                    }
                    EXPECT_EQ(y[i * ldy + c.weightRows], 1.0f);  // past the last row: untouched
                }
            }
        }
    }
}

// A float rounded to bfloat16 as the tile unit rounds: to nearest, ties to even.
double bfloat16(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    // Adding 0x7fff plus the kept part's lowest bit, then dropping the low 16 bits, rounds to
    // nearest. On an exact tie (low half 0x8000) a kept even part gives 0xffff with no carry and
    // rounds down, while an odd one gives 0x10000 and rounds up, so ties go to even.
    bits = (bits + 0x7fffu + ((bits >> 16) & 1u)) & 0xffff0000u;
    float rounded;
    std::memcpy(&rounded, &bits, sizeof rounded);
    return rounded;
}

// The tile product against exact sums of the same values in bfloat16: stripes of 32 rows and a
// short last one, panels of 32 weight rows and a partial one, several panels per call, a range of
// blocks, accumulating, for every stored type it takes.
TEST(DotKernels, TileProductsMatchExactSumsOfTheBFloat16Values) {
    struct Case {
        std::size_t rows, weightRows, blocks, firstBlock, usedBlocks, panels;
    };
    // weightRows 7 and 40 leave partial panels. 33 and 50 rows leave a short last stripe. panels
    // above 1 cover several panels in one call.
    constexpr Case kCases[] = {{1, 32, 1, 0, 1, 1},
                               {17, 40, 3, 0, 3, 2},
                               {33, 7, 2, 1, 1, 1},
                               {64, 100, 5, 2, 3, 4},
                               {50, 96, 12, 4, 8, 3}};
    std::mt19937 random(5);
    ThreadPool pool;
    for (const DotKernels* kernels : DotKernels::supported()) {
        if (kernels->tileProduct == nullptr) {
            continue;
        }
        SCOPED_TRACE(kernels->name);
        for (const GgmlType type : {GgmlType::q8_0, GgmlType::q5_0, GgmlType::f16}) {
            for (const Case& c : kCases) {
                SCOPED_TRACE(std::string(nameOf(type)) + " rows " + std::to_string(c.rows) +
                             " weight rows " + std::to_string(c.weightRows) + " blocks " +
                             std::to_string(c.firstBlock) + "+" + std::to_string(c.usedBlocks) +
                             " panels " + std::to_string(c.panels));
                const std::size_t columns = c.blocks * 32;
                std::vector<std::byte> data;
                // f16 weights reuse the activation pattern scaled by 1e-3, so the ±1e4 block
                // becomes ±10.
                if (type == GgmlType::f16) {
                    const auto values = randomActivations(c.weightRows * columns, random);
                    data.resize(values.size() * 2);
                    for (std::size_t i = 0; i < values.size(); ++i) {
                        const std::uint16_t half = Float16::fromFloat(values[i] * 1e-3f);
                        std::memcpy(data.data() + 2 * i, &half, 2);
                    }
                } else {
                    data = randomBlocks(type, c.weightRows * c.blocks, random);
                }
                const WeightMatrix w{type, static_cast<std::int64_t>(c.weightRows),
                                     static_cast<std::int64_t>(columns), data};
                const auto x = randomActivations(c.rows * c.usedBlocks * 32, random);
                BFloat16Rows rows;
                // The rows are converted to bfloat16 by the set under test, using the pool.
                rows.assign(x.data(), c.rows, c.usedBlocks * 32, *kernels, pool);
                const std::size_t ldy = c.weightRows + 3;
                std::vector<float> y(c.rows * ldy, 1.0f);
                std::vector<std::byte> scratch;
                // Each call covers panels × kPanelRows weight rows. With 4 panels of 32, all 100
                // weight rows are covered by one call starting at 0.
                const auto step = static_cast<std::int64_t>(c.panels) * DotKernels::kPanelRows;
                for (std::int64_t first = 0; first < w.rows; first += step) {
                    kernels->tileProduct(rows, w, c.firstBlock, c.panels, first, scratch,
                                         y.data() + first, ldy, true);
                }
                std::vector<float> weights(columns);
                for (std::size_t j = 0; j < c.weightRows; ++j) {
                    // Each weight row is expanded in full; the inner loop reads only its
                    // firstBlock to firstBlock + usedBlocks range.
                    dequantizeValues(type, w.row(static_cast<std::int64_t>(j)), columns,
                                     weights.data());
                    for (std::size_t i = 0; i < c.rows; ++i) {
                        // Both sums start at 1: exact because y was 1 and is accumulated, and
                        // magnitude so the bound is never zero.
                        double exact = 1.0, magnitude = 1.0;
                        for (std::size_t v = 0; v < c.usedBlocks * 32; ++v) {
                            // Both operands are rounded to bfloat16 as the tile reads them, and
                            // only the products and sums are taken in double.
                            const double term = bfloat16(weights[c.firstBlock * 32 + v]) *
                                                bfloat16(x[i * c.usedBlocks * 32 + v]);
                            exact += term;
                            magnitude += std::fabs(term);
                        }
                        EXPECT_NEAR(y[i * ldy + j], exact, 1e-5 * magnitude) << i << ", " << j;
                    }
                }
                for (std::size_t i = 0; i < c.rows; ++i) {
                    EXPECT_EQ(y[i * ldy + c.weightRows], 1.0f);  // past the last row: untouched
                }
            }
        }
    }
}

std::vector<std::byte> grouped(const std::vector<std::byte>& blocks) {
    std::vector<std::byte> groups(blocks.size());
    // The group count is the byte count over the group size; the output has the same size as the
    // input.
    groupQ5_0(blocks.data(), blocks.size() / kQ5_0GroupBytes, groups.data());
    return groups;
}

// q5_0 regrouped four blocks at a time: the same blocks back, the same values, and the kernels
// that read groups give the exact sums.
TEST(GroupedQ5_0, KeepsEveryValueAndItsKernelsGiveTheExactSum) {
    std::mt19937 random(13);
    const auto blocks = randomBlocks(GgmlType::q5_0, 12, random);
    const auto groups = grouped(blocks);
    std::vector<std::byte> back(blocks.size());
    // The 12 random blocks form 3 groups of four, and ungrouping must restore them byte for byte.
    ungroupQ5_0(groups.data(), 3, back.data());
    EXPECT_EQ(back, blocks);
    // Dequantising the grouped layout gives exactly the values of the stored blocks.
    EXPECT_EQ(dequantizeToVector(GgmlType::q5_0x4, groups, 12 * 32),
              dequantizeToVector(GgmlType::q5_0, blocks, 12 * 32));

    for (const DotKernels* kernels : DotKernels::supported()) {
        if (kernels->q5_0Groups == nullptr) {
            continue;
        }
        SCOPED_TRACE(kernels->name);
        for (const std::size_t count : {1, 2, 3, 10, 41}) {
            SCOPED_TRACE(std::to_string(count) + " groups");
            // Each group is four blocks of 32 values, so 41 groups give 41 × 128 = 5248 values.
            const std::size_t values = count * kQ5_0GroupBlocks * 32;
            const auto weights = randomBlocks(GgmlType::q5_0, count * kQ5_0GroupBlocks, random);
            const auto x = randomActivations(values, random);
            ActivationBlocks activations;
            activations.assign(x.data(), 1, values, portableDotKernels());
            const ActivationRow row = activations.row(0);
            const auto [exact, magnitude] =
                exactDot(dequantizeToVector(GgmlType::q5_0, weights, values), row.values,
                         row.scales, values);
            // The stored blocks are regrouped for the kernel, while the reference uses them
            // ungrouped.
            EXPECT_NEAR(kernels->q5_0Groups(grouped(weights).data(), row, count), exact,
                        1e-6 * magnitude + 1e-30);
        }
    }
}

// The many-row products read grouped matrices back as blocks: the very same results as on the
// stored ones, over ranges of whole groups.
TEST(GroupedQ5_0, ManyRowProductsGiveTheStoredMatrixsResults) {
    // Starting at block 4 and using 8 blocks reads exactly the groups covering blocks 4 to 11, so
    // the range spans whole groups.
    constexpr std::size_t kRows = 9, kWeightRows = 40, kBlocks = 12, kFirstBlock = 4, kUsed = 8;
    std::mt19937 random(17);
    ThreadPool pool;
    const auto data = randomBlocks(GgmlType::q5_0, kWeightRows * kBlocks, random);
    const auto groups = grouped(data);
    const WeightMatrix stored{GgmlType::q5_0, kWeightRows, kBlocks * 32, data};
    const WeightMatrix regrouped{GgmlType::q5_0x4, kWeightRows, kBlocks * 32, groups};
    const auto x = randomActivations(kRows * kUsed * 32, random);
    for (const DotKernels* kernels : DotKernels::supported()) {
        SCOPED_TRACE(kernels->name);
        // y starts at zero and the products below do not accumulate, so whole vectors are compared
        // with exact equality.
        const auto run = [&](const WeightMatrix& w, auto product, const auto& rows) {
            std::vector<float> y(kRows * kWeightRows);
            std::vector<std::byte> scratch;
            for (std::int64_t first = 0; first < w.rows; first += DotKernels::kPanelRows) {
                product(rows, w, kFirstBlock, first, scratch, y.data() + first);
            }
            return y;
        };
        if (kernels->panelProduct != nullptr) {
            ActivationBlocks activations;
            // Here the activations are quantised by the set under test. Both runs use the same
            // bytes, so only the weight layout differs.
            activations.assign(x.data(), kRows, kUsed * 32, *kernels);
            const auto panel = [&](const ActivationBlocks& rows, const WeightMatrix& w,
                                   std::size_t firstBlock, std::int64_t first,
                                   std::vector<std::byte>& scratch, float* y) {
                kernels->panelProduct(rows, w, firstBlock, kUsed, first, scratch, y, kWeightRows,
                                      false);
            };
            EXPECT_EQ(run(regrouped, panel, activations), run(stored, panel, activations));
        }
        if (kernels->tileProduct != nullptr) {
            BFloat16Rows rows;
            rows.assign(x.data(), kRows, kUsed * 32, *kernels, pool);
            const auto tile = [&](const BFloat16Rows& r, const WeightMatrix& w,
                                  std::size_t firstBlock, std::int64_t first,
                                  std::vector<std::byte>& scratch, float* y) {
                // The tile product is called with one panel at a time, the same stepping as the
                // panel product.
                kernels->tileProduct(r, w, firstBlock, 1, first, scratch, y, kWeightRows, false);
            };
            EXPECT_EQ(run(regrouped, tile, rows), run(stored, tile, rows));
        }
    }
}

// Every set's quantiser gives the plain C++ one's bytes, each within half a step of its value.
TEST(ActivationBlocks, EverySetQuantisesToTheSameBytesWithinHalfAStep) {
    std::mt19937 random(3);
    auto x = randomActivations(3 * 160, random);
    x[5] = 0.5f * 20.0f / 127.0f;  // ties to even
    ActivationBlocks plain;
    plain.assign(x.data(), 3, 160, portableDotKernels());
    // 160 values per row make 5 blocks of 32.
    ASSERT_EQ(plain.blocksPerRow(), 5u);
    for (const DotKernels* kernels : DotKernels::supported()) {
        SCOPED_TRACE(kernels->name);
        ActivationBlocks blocks;
        blocks.assign(x.data(), 3, 160, *kernels);
        for (std::size_t r = 0; r < 3; ++r) {
            const ActivationRow row = blocks.row(r), expected = plain.row(r);
            for (std::size_t i = 0; i < 160; ++i) {
                const float scale = row.scales[i / 32];
                EXPECT_EQ(row.values[i], expected.values[i]) << i;
                // Each value must dequantise to within half a step of its input; the 1.0001 factor
                // and 1e-30 absorb float rounding and zero-scale blocks.
                EXPECT_NEAR(scale * row.values[i], x[r * 160 + i], 0.5f * scale * 1.0001f + 1e-30f);
                EXPECT_LE(std::abs(int{row.values[i]}), 127);
            }
            for (std::size_t b = 0; b < 5; ++b) {
                EXPECT_EQ(row.scales[b], expected.scales[b]);
                std::int32_t sum = 0;
                for (std::size_t g = 0; g < 8; ++g) {
                    const std::int8_t* v = row.values + 32 * b + 4 * g;
                    // Each block holds 8 groups of four values, and each group's offset is -16
                    // times the group's sum. The block sum below must equal the sum of all 32
                    // values.
                    EXPECT_EQ(row.offsets[8 * b + g], -16 * (v[0] + v[1] + v[2] + v[3]));
                    sum += v[0] + v[1] + v[2] + v[3];
                }
                EXPECT_EQ(row.sums[b], sum);
            }
        }
    }
}

}  // namespace
}  // namespace parlo
