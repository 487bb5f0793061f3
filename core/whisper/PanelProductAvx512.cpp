#include <algorithm>
#include <cstring>
#include <vector>

// GCC 12's AVX-512 conversions start from _mm512_undefined_*, which it then reports as maybe
// uninitialised or uninitialised once inlined (GCC bug 105593, fixed in later releases).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "core/whisper/DotKernels.hpp"
#include "core/whisper/Float16.hpp"
#include "core/whisper/Q5_0Groups.hpp"

// The many-row product on AVX-512 VNNI. A panel of 32 weight rows is repacked once per call so
// that each 64-byte vector holds four consecutive values of 16 rows (vpdpbusd's layout), made
// unsigned (q5_0 as stored, q8_0 plus 128) with each block's scales beside it; a tile of up to six
// rows of x then runs over it with four bytes of each row broadcast, in 12 integer accumulators
// that start at the correction for the unsigned weights and are scaled into floats per block.
namespace parlo {
namespace {

constexpr std::size_t kLanes = 16;
constexpr std::size_t kVectors = 2;  // 32 weight rows
constexpr std::size_t kQuads = 8;    // groups of four values per block
constexpr std::size_t kPackedBlock = kQuads * kVectors * 64 + kVectors * kLanes * sizeof(float);
constexpr std::size_t kTileRows = 6;

std::uint16_t loadUint16(const std::byte* at) {
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The unsigned 32 values of a block and its scale.
float unpackBlock(GgmlType type, const std::byte* at, std::uint8_t* out) {
    if (type == GgmlType::q8_0) {
        for (std::size_t j = 0; j < 32; ++j) {
            out[j] = static_cast<std::uint8_t>(static_cast<unsigned>(at[2 + j]) ^ 0x80u);
        }
    } else {
        std::uint32_t fifth;
        std::memcpy(&fifth, at + 2, sizeof fifth);
        for (std::size_t j = 0; j < 16; ++j) {
            const auto packed = static_cast<unsigned>(at[6 + j]);
            out[j] = static_cast<std::uint8_t>((packed & 0x0fu) | ((fifth >> j) & 1u) << 4);
            out[j + 16] =
                static_cast<std::uint8_t>((packed >> 4) | ((fifth >> (j + 16)) & 1u) << 4);
        }
    }
    return Float16::toFloat(loadUint16(at));
}

void pack(const WeightMatrix& w, std::size_t firstBlock, std::size_t blocks, std::int64_t firstRow,
          std::byte* panel) {
    // Grouped q5_0 goes back to blocks a row at a time (whole groups: the callers' slices are).
    const bool grouped = w.type == GgmlType::q5_0x4;
    const GgmlType type = grouped ? GgmlType::q5_0 : w.type;
    const std::size_t blockBytes = traitsOf(type).bytesPerBlock;
    std::vector<std::byte> ungrouped(grouped ? blocks * kQ5_0BlockBytes : 0);
    std::memset(panel, 0, blocks * kPackedBlock);
    const auto rows =
        static_cast<std::size_t>(std::min<std::int64_t>(DotKernels::kPanelRows, w.rows - firstRow));
    std::uint8_t values[32];
    for (std::size_t j = 0; j < rows; ++j) {
        const std::byte* row = w.row(firstRow + static_cast<std::int64_t>(j));
        if (grouped) {
            ungroupQ5_0(row + firstBlock / kQ5_0GroupBlocks * kQ5_0GroupBytes,
                        blocks / kQ5_0GroupBlocks, ungrouped.data());
            row = ungrouped.data();
        } else {
            row += firstBlock * blockBytes;
        }
        const std::size_t vector = j / kLanes, lane = j % kLanes;
        for (std::size_t b = 0; b < blocks; ++b) {
            std::byte* out = panel + b * kPackedBlock;
            const float scale = unpackBlock(type, row + b * blockBytes, values);
            for (std::size_t q = 0; q < kQuads; ++q) {
                std::memcpy(out + (q * kVectors + vector) * 64 + lane * 4, values + 4 * q, 4);
            }
            std::memcpy(out + kQuads * kVectors * 64 + j * sizeof(float), &scale, sizeof scale);
        }
    }
}

template <std::size_t R>
__attribute__((target("avx2,fma,f16c,avx512f,avx512bw,avx512dq,avx512vl,avx512vnni"))) void tile(
    const ActivationBlocks& x, std::size_t firstRow, std::size_t blocks, int offset,
    const std::byte* panel, float* y, std::size_t ldy, bool accumulate, __mmask16 mask0,
    __mmask16 mask1) {
    ActivationRow rows[R];
#pragma GCC unroll 8
    for (std::size_t r = 0; r < R; ++r) {
        rows[r] = x.row(firstRow + r);
    }
    __m512 sums[R][kVectors];
#pragma GCC unroll 8
    for (std::size_t r = 0; r < R; ++r) {
        sums[r][0] = _mm512_setzero_ps();
        sums[r][1] = _mm512_setzero_ps();
    }
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::byte* packed = panel + b * kPackedBlock;
        __m512i dots[R][kVectors];
#pragma GCC unroll 8
        for (std::size_t r = 0; r < R; ++r) {
            // The weights carry +offset: start from -offset times the sum of x's block.
            dots[r][0] = _mm512_set1_epi32(-offset * rows[r].sums[b]);
            dots[r][1] = dots[r][0];
        }
#pragma GCC unroll 8
        for (std::size_t q = 0; q < kQuads; ++q) {
            const __m512i w0 = _mm512_loadu_si512(packed + q * kVectors * 64);
            const __m512i w1 = _mm512_loadu_si512(packed + q * kVectors * 64 + 64);
#pragma GCC unroll 8
            for (std::size_t r = 0; r < R; ++r) {
                std::int32_t four;
                std::memcpy(&four, rows[r].values + b * 32 + 4 * q, sizeof four);
                const __m512i broadcast = _mm512_set1_epi32(four);
                dots[r][0] = _mm512_dpbusd_epi32(dots[r][0], w0, broadcast);
                dots[r][1] = _mm512_dpbusd_epi32(dots[r][1], w1, broadcast);
            }
        }
        const auto* scales = reinterpret_cast<const float*>(packed + kQuads * kVectors * 64);
        const __m512 scale0 = _mm512_loadu_ps(scales);
        const __m512 scale1 = _mm512_loadu_ps(scales + kLanes);
#pragma GCC unroll 8
        for (std::size_t r = 0; r < R; ++r) {
            const __m512 activation = _mm512_set1_ps(rows[r].scales[b]);
            sums[r][0] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(dots[r][0]),
                                         _mm512_mul_ps(scale0, activation), sums[r][0]);
            sums[r][1] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(dots[r][1]),
                                         _mm512_mul_ps(scale1, activation), sums[r][1]);
        }
    }
#pragma GCC unroll 8
    for (std::size_t r = 0; r < R; ++r) {
        float* out = y + r * ldy;
        if (accumulate) {
            sums[r][0] = _mm512_add_ps(sums[r][0], _mm512_maskz_loadu_ps(mask0, out));
            sums[r][1] = _mm512_add_ps(sums[r][1], _mm512_maskz_loadu_ps(mask1, out + kLanes));
        }
        _mm512_mask_storeu_ps(out, mask0, sums[r][0]);
        _mm512_mask_storeu_ps(out + kLanes, mask1, sums[r][1]);
    }
}

}  // namespace

void avx512VnniPanelProduct(const ActivationBlocks& x, const WeightMatrix& w,
                            std::size_t firstBlock, std::size_t blocks, std::int64_t firstRow,
                            std::vector<std::byte>& scratch, float* y, std::size_t ldy,
                            bool accumulate) {
    scratch.resize(blocks * kPackedBlock);
    pack(w, firstBlock, blocks, firstRow, scratch.data());
    const auto columns =
        static_cast<std::size_t>(std::min<std::int64_t>(DotKernels::kPanelRows, w.rows - firstRow));
    const auto mask0 = static_cast<__mmask16>(columns >= kLanes ? 0xffffu : (1u << columns) - 1);
    const auto mask1 =
        static_cast<__mmask16>(columns <= kLanes       ? 0u
                               : columns >= 2 * kLanes ? 0xffffu
                                                       : (1u << (columns - kLanes)) - 1);
    const int offset = w.type == GgmlType::q8_0 ? 128 : 16;
    const std::byte* panel = scratch.data();
    std::size_t i = 0;
    for (; i + kTileRows <= x.rows(); i += kTileRows) {
        tile<kTileRows>(x, i, blocks, offset, panel, y + i * ldy, ldy, accumulate, mask0, mask1);
    }
    switch (x.rows() - i) {
        case 5:
            return tile<5>(x, i, blocks, offset, panel, y + i * ldy, ldy, accumulate, mask0, mask1);
        case 4:
            return tile<4>(x, i, blocks, offset, panel, y + i * ldy, ldy, accumulate, mask0, mask1);
        case 3:
            return tile<3>(x, i, blocks, offset, panel, y + i * ldy, ldy, accumulate, mask0, mask1);
        case 2:
            return tile<2>(x, i, blocks, offset, panel, y + i * ldy, ldy, accumulate, mask0, mask1);
        case 1:
            return tile<1>(x, i, blocks, offset, panel, y + i * ldy, ldy, accumulate, mask0, mask1);
        default:
            return;
    }
}

}  // namespace parlo
