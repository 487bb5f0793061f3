#include <algorithm>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

// GCC 12's AVX-512 conversions start from _mm512_undefined_*, which it then reports as maybe
// uninitialised or uninitialised once inlined (GCC bug 105593, fixed in later releases).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include "core/whisper/BFloat16Rows.hpp"
#include "core/whisper/Dequantize.hpp"
#include "core/whisper/DotKernels.hpp"

// The many-row product on the tile unit (AMX) in bfloat16. Each panel of 32 weight rows is
// expanded once per call into the layout tdpbf16ps reads (a tile row holds, for 16 weight rows,
// the pairs of consecutive values at one depth); then every stripe of 32 activation rows runs over
// the panels in four 16 × 16 float tiles, two activation tiles times two weight tiles per step of
// 32 values. The stripe stays in the level-2 cache while it meets each panel of the call.
namespace parlo {
namespace {

constexpr std::size_t kTileRows = 16;
constexpr std::size_t kTileBytes = 64;  // per tile row: 32 bfloat16 or 16 floats
constexpr std::size_t kTileValues = kTileRows * kTileBytes / sizeof(std::uint16_t);
constexpr std::size_t kPanelValuesPerBlock = 2 * kTileValues;  // 32 weight rows × 32 values
constexpr auto kPanelRows = static_cast<std::size_t>(DotKernels::kPanelRows);
constexpr std::size_t kPrefetchBlocks = 2;

// Linux hands out the tile registers' state only on request, once per process.
constexpr long kRequestPermission = 0x1023;  // ARCH_REQ_XCOMP_PERM
constexpr long kTileData = 18;               // XFEATURE_XTILEDATA

// ldtilecfg's 64 bytes: palette 1, the rows and bytes per row of each of the eight tiles.
struct TileConfig {
    std::uint8_t palette = 1;
    std::uint8_t startRow = 0;
    std::uint8_t reserved[14] = {};
    std::uint16_t bytesPerRow[16] = {};
    std::uint8_t rows[16] = {};
};
static_assert(sizeof(TileConfig) == 64);

__attribute__((target("avx512f,avx512bf16"))) void convert32(const float* in, std::uint16_t* out) {
    const __m512bh pairs = _mm512_cvtne2ps_pbh(_mm512_loadu_ps(in + 16), _mm512_loadu_ps(in));
    _mm512_storeu_si512(out, reinterpret_cast<const __m512i&>(pairs));
}

__attribute__((target("avx512f,avx512bf16"))) void toBFloat16(const float* in, std::size_t blocks,
                                                              std::uint16_t* out,
                                                              std::size_t blockStride) {
    for (std::size_t b = 0; b < blocks; ++b) {
        convert32(in + 32 * b, out + b * blockStride);
    }
}

// out[p] = column p of the 16 × 16 matrix of 32-bit values whose rows are in[0..15]: four rounds
// of interleaving (32-bit values, 64-bit pairs, then 128-bit lanes twice).
__attribute__((target("avx512f"))) void transpose16(const __m512i* in, std::uint32_t* out) {
    __m512i t[16], u[16];
    for (std::size_t i = 0; i < 8; ++i) {
        t[2 * i] = _mm512_unpacklo_epi32(in[2 * i], in[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_epi32(in[2 * i], in[2 * i + 1]);
    }
    // u[4i + m], 128-bit lane k: value 4k + m of rows 4i to 4i + 3.
    for (std::size_t i = 0; i < 4; ++i) {
        u[4 * i] = _mm512_unpacklo_epi64(t[4 * i], t[4 * i + 2]);
        u[4 * i + 1] = _mm512_unpackhi_epi64(t[4 * i], t[4 * i + 2]);
        u[4 * i + 2] = _mm512_unpacklo_epi64(t[4 * i + 1], t[4 * i + 3]);
        u[4 * i + 3] = _mm512_unpackhi_epi64(t[4 * i + 1], t[4 * i + 3]);
    }
    // Column 4k + m takes lane k of u[m], u[4 + m], u[8 + m], u[12 + m].
    for (std::size_t m = 0; m < 4; ++m) {
        const __m512i a = _mm512_shuffle_i32x4(u[m], u[4 + m], 0x44);
        const __m512i b = _mm512_shuffle_i32x4(u[m], u[4 + m], 0xee);
        const __m512i c = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0x44);
        const __m512i d = _mm512_shuffle_i32x4(u[8 + m], u[12 + m], 0xee);
        _mm512_storeu_si512(out + m * 16, _mm512_shuffle_i32x4(a, c, 0x88));
        _mm512_storeu_si512(out + (4 + m) * 16, _mm512_shuffle_i32x4(a, c, 0xdd));
        _mm512_storeu_si512(out + (8 + m) * 16, _mm512_shuffle_i32x4(b, d, 0x88));
        _mm512_storeu_si512(out + (12 + m) * 16, _mm512_shuffle_i32x4(b, d, 0xdd));
    }
}

// Weight rows [firstRow, firstRow + 32) over the blocks from firstBlock, in tile layout; rows past
// the matrix are zeros. Sixteen rows at a time go to bfloat16 in `converted` (16 rows of the
// blocks' values), then each block's tile rows — one pair of values of each of the 16 weight rows —
// are the columns of that 16 × 16 matrix of pairs.
__attribute__((target("avx512f,avx512bf16"))) void pack(const WeightMatrix& w,
                                                        std::size_t firstBlock, std::size_t blocks,
                                                        std::int64_t firstRow, float* row,
                                                        std::uint16_t* converted,
                                                        std::uint16_t* panel) {
    const auto traits = traitsOf(w.type);
    const auto skip = firstBlock * 32 / traits.valuesPerBlock * traits.bytesPerBlock;
    const auto rows =
        static_cast<std::size_t>(std::min<std::int64_t>(DotKernels::kPanelRows, w.rows - firstRow));
    if (rows < kPanelRows) {
        std::fill(panel, panel + blocks * kPanelValuesPerBlock, std::uint16_t{0});
    }
    const std::size_t width = blocks * 32;
    for (std::size_t group = 0; group * kTileRows < rows; ++group) {
        for (std::size_t i = 0; i < kTileRows; ++i) {
            const std::size_t j = group * kTileRows + i;
            std::uint16_t* out = converted + i * width;
            if (j >= rows) {
                std::fill(out, out + width, std::uint16_t{0});
                continue;
            }
            dequantizeValues(w.type, w.row(firstRow + static_cast<std::int64_t>(j)) + skip, width,
                             row);
            for (std::size_t b = 0; b < blocks; ++b) {
                convert32(row + b * 32, out + b * 32);
            }
        }
        auto* tiles = reinterpret_cast<std::uint32_t*>(panel) + group * kTileValues / 2;
        __m512i pairs[kTileRows];
        for (std::size_t b = 0; b < blocks; ++b) {
            for (std::size_t i = 0; i < kTileRows; ++i) {
                pairs[i] = _mm512_loadu_si512(converted + i * width + b * 32);
            }
            transpose16(pairs, tiles + b * kPanelValuesPerBlock / 2);
        }
    }
}

// The four result tiles of a stripe and a panel into y: the rows and columns that exist.
__attribute__((target("avx512f"))) void store(const float* tiles, std::size_t rows,
                                              std::size_t columns, float* y, std::size_t ldy,
                                              bool accumulate) {
    for (std::size_t half = 0; half < 2; ++half) {
        if (columns <= half * kTileRows) {
            break;
        }
        const std::size_t width = std::min(kTileRows, columns - half * kTileRows);
        const auto mask = static_cast<__mmask16>((1u << width) - 1);
        for (std::size_t r = 0; r < rows; ++r) {
            const float* sums = tiles + ((r / kTileRows) * 2 + half) * kTileValues / 2 +
                                (r % kTileRows) * kTileRows;
            float* out = y + r * ldy + half * kTileRows;
            __m512 value = _mm512_loadu_ps(sums);
            if (accumulate) {
                value = _mm512_add_ps(value, _mm512_maskz_loadu_ps(mask, out));
            }
            _mm512_mask_storeu_ps(out, mask, value);
        }
    }
}

__attribute__((target("amx-tile,amx-bf16,avx512f"))) void run(
    const BFloat16Rows& x, const std::uint16_t* panels, std::size_t count, std::size_t columns,
    float* out, float* y, std::size_t ldy, bool accumulate) {
    TileConfig config;
    for (std::size_t t = 0; t < 8; ++t) {
        config.rows[t] = kTileRows;
        config.bytesPerRow[t] = kTileBytes;
    }
    _tile_loadconfig(&config);
    const std::size_t blocks = x.blocksPerRow();
    for (std::size_t stripe = 0; stripe < x.stripes(); ++stripe) {
        const std::size_t first = stripe * BFloat16Rows::kStripeRows;
        const std::size_t rows = std::min(BFloat16Rows::kStripeRows, x.rows() - first);
        for (std::size_t p = 0; p < count; ++p) {
            const std::uint16_t* panel = panels + p * blocks * kPanelValuesPerBlock;
            _tile_zero(0);
            _tile_zero(1);
            _tile_zero(2);
            _tile_zero(3);
            for (std::size_t b = 0; b < blocks; ++b) {
                if (p == 0 && b + kPrefetchBlocks < blocks) {
                    // The first panel meets the stripe first: ask for it ahead, as the
                    // prefetchers do not follow a tile load.
                    const auto* ahead =
                        reinterpret_cast<const char*>(x.tile(stripe, b + kPrefetchBlocks, 0));
                    for (std::size_t line = 0; line < 2 * kTileRows; ++line) {
                        _mm_prefetch(ahead + line * kTileBytes, _MM_HINT_T0);
                    }
                }
                _tile_loadd(4, x.tile(stripe, b, 0), kTileBytes);
                _tile_loadd(5, x.tile(stripe, b, 1), kTileBytes);
                _tile_loadd(6, panel + b * kPanelValuesPerBlock, kTileBytes);
                _tile_loadd(7, panel + b * kPanelValuesPerBlock + kTileValues, kTileBytes);
                _tile_dpbf16ps(0, 4, 6);
                _tile_dpbf16ps(1, 4, 7);
                _tile_dpbf16ps(2, 5, 6);
                _tile_dpbf16ps(3, 5, 7);
            }
            _tile_stored(0, out, kTileBytes);
            _tile_stored(1, out + kTileValues / 2, kTileBytes);
            _tile_stored(2, out + kTileValues, kTileBytes);
            _tile_stored(3, out + 3 * kTileValues / 2, kTileBytes);
            const std::size_t left = columns - p * kPanelRows;
            store(out, rows, std::min(left, kPanelRows), y + first * ldy + p * kPanelRows, ldy,
                  accumulate);
        }
    }
    // Gives the tile state back, so the kernel need not save it at each switch of this thread.
    _tile_release();
}

void tileProduct(const BFloat16Rows& x, const WeightMatrix& w, std::size_t firstBlock,
                 std::size_t panels, std::int64_t firstRow, std::vector<std::byte>& scratch,
                 float* y, std::size_t ldy, bool accumulate) {
    const std::size_t blocks = x.blocksPerRow();
    const auto rows = static_cast<std::size_t>(w.rows - firstRow);
    const std::size_t count = std::min(panels, (rows + kPanelRows - 1) / kPanelRows);
    const std::size_t panelBytes = blocks * kPanelValuesPerBlock * sizeof(std::uint16_t);
    const std::size_t resultBytes = 4 * kTileValues / 2 * sizeof(float);
    const std::size_t rowBytes = blocks * 32 * sizeof(float);
    const std::size_t convertedBytes = kTileRows * blocks * 32 * sizeof(std::uint16_t);
    scratch.resize(count * panelBytes + resultBytes + rowBytes + convertedBytes + kTileBytes);
    // Tiles load fastest from whole cache lines.
    auto* base = reinterpret_cast<std::byte*>(
        (reinterpret_cast<std::uintptr_t>(scratch.data()) + kTileBytes - 1) / kTileBytes *
        kTileBytes);
    auto* packed = reinterpret_cast<std::uint16_t*>(base);
    auto* result = reinterpret_cast<float*>(base + count * panelBytes);
    auto* row = reinterpret_cast<float*>(base + count * panelBytes + resultBytes);
    auto* converted =
        reinterpret_cast<std::uint16_t*>(base + count * panelBytes + resultBytes + rowBytes);
    for (std::size_t p = 0; p < count; ++p) {
        pack(w, firstBlock, blocks, firstRow + static_cast<std::int64_t>(p) * kPanelRows, row,
             converted, packed + p * blocks * kPanelValuesPerBlock);
    }
    run(x, packed, count, rows, result, y, ldy, accumulate);
}

}  // namespace

bool tileUnitGranted() {
    static const bool granted =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bf16") &&
        __builtin_cpu_supports("amx-tile") && __builtin_cpu_supports("amx-bf16") &&
        ::syscall(SYS_arch_prctl, kRequestPermission, kTileData) == 0;
    return granted;
}

const DotKernels& amxDotKernels() {
    static const DotKernels kernels = [] {
        DotKernels set = avx512VnniDotKernels();
        set.name = "AMX BF16 + AVX-512 VNNI";
        set.toBFloat16 = toBFloat16;
        set.tileProduct = tileProduct;
        return set;
    }();
    return kernels;
}

}  // namespace parlo
