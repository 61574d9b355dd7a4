// The sums come from running sums: for each column, the sums over the window's rows of the
// flat pixels' channels and their count, moved down a row at a time; along a row, the sums
// of those over the window's columns, moved a column at a time. All in integers, so the
// result is that of summing each window pixel by pixel. Up to kLaneRadius, which holds the
// product's radius, the kernel of flat_block_blur_rows.h does so in 16- and 32-bit lanes over
// the runs of flat blocks alone; beyond it the plain one below, in 64 bits over every column.
//
// The rows are cut into parts, fixed by the rows alone; threads take runs of neighbouring
// parts in any order, each run from top to bottom. A run reads the rows within the radius of
// it as they were: its own are kept in a ring of 2 radius + 2 lines before it writes them,
// and those near a boundary between two runs are read from copies made before any run
// starts. So every thread count, however it gathers the parts, gives the same bytes.
#include "engine/flat_block_blur.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "engine/band_lines.h"
#include "engine/file_coefficients.h"
#include "engine/flat_block_quotient.h"
#include "engine/lanes.h"
#include "engine/suggested_positions.h"
#include "engine/thread_team.h"
#include "imaging/image.h"

namespace JPEG {
namespace {

// Measured with scripts/quality.sh on both sets, qualities 10 to 75: 6 and 8 gain about
// alike, 12 and 16 less.
constexpr int kRadius = 8;
// The largest radius whose square's size the quotients of flat_block_quotient.h are exact
// for; its column sums of a channel fit in 16 bits.
constexpr int kLaneRadius = 80;
static_assert((2 * kLaneRadius + 1) * (2 * kLaneRadius + 1) <= flatblur::kLargestDivisor &&
              (2 * kLaneRadius + 1) * 255 <= 65535);
// At least so many rows a part, and at most so many parts: enough for the threads, few
// boundaries to copy lines around.
constexpr int kPartRows = 64;
constexpr int kParts = 16;
// Block rows a thread's task when the flat blocks are found.
constexpr int kBlockRowsATask = 16;

// Pixel columns begin .. end - 1.
struct Span {
    int begin, end;
};

struct Blur {
    const unsigned char* const* lines; // the picture's lines as they were, top first
    rastra::Image* picture;
    int w, h, r;
    int x0, x1;   // the columns written
    int cx0, cx1; // and those read, within the radius of them
    int blockW, blockH, blocksAcross;
    std::vector<unsigned char> flat; // flat[block row][block column] of the luma
    // Each block row's runs of flat pixels among the columns read, and among those written.
    std::vector<std::vector<Span>> read, written;

    std::span<const Span> Read(int y) const { return read[static_cast<std::size_t>(y / blockH)]; }
    std::span<const Span> Written(int y) const {
        return written[static_cast<std::size_t>(y / blockH)];
    }
};

namespace wide {

// Blurs rows y0 .. y1 of columns blur.x0 .. blur.x1, for any radius: the sums in 64 bits.
void BlurRows(const Blur& blur, int y0, int y1) {
    const int w = blur.picture->m_nWidth, h = blur.picture->m_nHeight, r = blur.r;
    const int x0 = blur.x0, x1 = blur.x1;
    // The columns whose sums a pixel of the rows reads, and the rows.
    const int cx0 = std::max(0, x0 - r), cx1 = std::min(w - 1, x1 + r);
    const int ry0 = std::max(0, y0 - r), ry1 = std::min(h - 1, y1 + r);
    const int cw = cx1 - cx0 + 1;
    const std::size_t stride = static_cast<std::size_t>(cw) * 3;
    const int ringRows = std::min(2 * r + 2, ry1 - ry0 + 1);
    std::vector<unsigned char> ring(stride * static_cast<std::size_t>(ringRows));
    std::vector<unsigned char> ringFlags(static_cast<std::size_t>(cw) *
                                         static_cast<std::size_t>(ringRows));
    auto slot = [&](int y) { return static_cast<std::size_t>((y - ry0) % ringRows); };
    // Column sums of the channels and the counts over the window's rows.
    std::vector<std::int64_t> columns(static_cast<std::size_t>(cw) * 4, 0);
    auto addRow = [&](int y, int sign) {
        const unsigned char* line = ring.data() + stride * slot(y);
        const unsigned char* flags = ringFlags.data() + static_cast<std::size_t>(cw) * slot(y);
        for (int i = 0; i < cw; ++i)
            if (flags[i]) {
                std::int64_t* c = columns.data() + 4 * static_cast<std::size_t>(i);
                c[0] += sign * line[3 * i];
                c[1] += sign * line[3 * i + 1];
                c[2] += sign * line[3 * i + 2];
                c[3] += sign;
            }
    };
    auto enter = [&](int y) {
        std::memcpy(ring.data() + stride * slot(y), blur.lines[y] + 3 * cx0, stride);
        unsigned char* flags = ringFlags.data() + static_cast<std::size_t>(cw) * slot(y);
        const std::size_t row = static_cast<std::size_t>(y / blur.blockH) * blur.blocksAcross;
        for (int i = 0; i < cw; ++i)
            flags[i] = blur.flat[row + static_cast<std::size_t>((cx0 + i) / blur.blockW)];
        addRow(y, 1);
    };
    for (int y = ry0; y < y0 + r && y <= ry1; ++y)
        enter(y);
    for (int y = y0; y <= y1; ++y) {
        if (y + r <= ry1)
            enter(y + r);
        if (y - r - 1 >= ry0)
            addRow(y - r - 1, -1);
        const unsigned char* flags = ringFlags.data() + static_cast<std::size_t>(cw) * slot(y);
        if (std::find(flags + (x0 - cx0), flags + (x1 - cx0) + 1, 1) == flags + (x1 - cx0) + 1)
            continue;
        unsigned char* line = blur.picture->LineFromTop(y);
        const std::int64_t window = static_cast<std::int64_t>(2 * r + 1) * (2 * r + 1);
        std::int64_t sum[4] = {0, 0, 0, 0};
        auto take = [&](int x, int sign) {
            const std::int64_t* c = columns.data() + 4 * static_cast<std::size_t>(x - cx0);
            for (int i = 0; i < 4; ++i)
                sum[i] += sign * c[i];
        };
        for (int x = cx0; x < x0 + r && x <= cx1; ++x)
            take(x, 1);
        for (int x = x0; x <= x1; ++x) {
            if (x + r <= cx1)
                take(x + r, 1);
            if (x - r - 1 >= cx0)
                take(x - r - 1, -1);
            if (!flags[x - cx0])
                continue;
            const unsigned char* own = ring.data() + stride * slot(y) + 3 * (x - cx0);
            for (int i = 0; i < 3; ++i)
                line[3 * x + i] = static_cast<unsigned char>(
                    (own[i] * (window - sum[3]) + sum[i] + window / 2) / window);
        }
    }
}

} // namespace wide

using U8x16 = std::uint8_t __attribute__((vector_size(16)));
using U16x8 = std::uint16_t __attribute__((vector_size(16)));
using U16x16 = std::uint16_t __attribute__((vector_size(32)));
using U8x32 = std::uint8_t __attribute__((vector_size(32)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));
using flatblur::I32x8;

// Four 16-bit lanes widened to 32 bits: interleaved with zeros, one instruction.
inline I32x4 Widen(const U16x8& lanes) {
#if defined(__SSE2__)
    return reinterpret_cast<I32x4>(
        _mm_unpacklo_epi16(reinterpret_cast<__m128i>(lanes), _mm_setzero_si128()));
#else
    return __builtin_convertvector(__builtin_shufflevector(lanes, lanes, 0, 1, 2, 3), I32x4);
#endif
}

namespace portable {
#include "engine/flat_block_blur_scalar.h"
// Included after the helpers it calls.
#include "engine/flat_block_blur_rows.h"
} // namespace portable

#if defined(QUELLMARK_LANES_AVX2)
QUELLMARK_AVX2_FUNCTIONS_BEGIN
namespace avx2 {
#include "engine/flat_block_blur_lanes.h"
#include "engine/flat_block_blur_rows.h"
} // namespace avx2
QUELLMARK_AVX2_FUNCTIONS_END
#endif

void BlurRows(const Blur& blur, int y0, int y1) {
    if (blur.r > kLaneRadius)
        return wide::BlurRows(blur, y0, y1);
#if defined(QUELLMARK_LANES_AVX2)
    if (lanes::WideLanes())
        return avx2::BlurRows(blur, y0, y1);
#endif
    portable::BlurRows(blur, y0, y1);
}

// Block row by's flat blocks, and its runs of them among the columns read and those written.
void FindFlatRuns(const ComponentCoefficients& luma, int by, Blur& blur) {
    unsigned char* flat = blur.flat.data() + static_cast<std::size_t>(by) * blur.blocksAcross;
    luma.BlocksWithoutAc(by, flat);
    std::vector<Span>& read = blur.read[static_cast<std::size_t>(by)];
    for (int bx = blur.cx0 / blur.blockW; bx <= blur.cx1 / blur.blockW; ++bx) {
        if (!flat[bx])
            continue;
        const int begin = std::max(blur.cx0, bx * blur.blockW),
                  end = std::min(blur.cx1 + 1, (bx + 1) * blur.blockW);
        if (!read.empty() && read.back().end == begin)
            read.back().end = end;
        else
            read.push_back({begin, end});
    }
    for (const Span& s : read) {
        const int begin = std::max(blur.x0, s.begin), end = std::min(blur.x1 + 1, s.end);
        if (begin < end)
            blur.written[static_cast<std::size_t>(by)].push_back({begin, end});
    }
}

} // namespace

int FlatBlockBlurRadius(const FileCoefficients& file) {
    return LowFrequencyQuantiser(file) > 0.0 ? kRadius : 0;
}

bool BlurFlatBlocksRect(rastra::Image& picture, const FileCoefficients& file, int radius, int x0,
                        int y0, int x1, int y1, int threads) {
    if (!picture.IsValid() || file.Components() == 0 || picture.m_nWidth != file.Width() ||
        picture.m_nHeight != file.Height() || picture.m_nSampleType != rastra::st8 ||
        (picture.m_nFormat != rastra::ifRGB && picture.m_nFormat != rastra::ifBGR) || radius < 1)
        return false;
    const int w = picture.m_nWidth, h = picture.m_nHeight;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, w - 1);
    y1 = std::min(y1, h - 1);
    if (x0 > x1 || y0 > y1)
        return true;
    const ComponentCoefficients& luma = file.Component(0);
    const int r = std::min(radius, std::max(w, h));
    Blur blur{};
    blur.picture = &picture;
    blur.w = w;
    blur.h = h;
    blur.r = r;
    blur.x0 = x0;
    blur.x1 = x1;
    blur.cx0 = std::max(0, x0 - r);
    blur.cx1 = std::min(w - 1, x1 + r);
    blur.blockW = 8 * luma.XGroup;
    blur.blockH = 8 * luma.YGroup;
    blur.blocksAcross = luma.WidthInBlocks;
    const int wanted = threads > 0 ? threads : AvailableProcessors();
    const int rows = y1 - y0 + 1;
    const int parts = std::clamp(rows / kPartRows, 1, kParts);
    // A few runs of parts a thread, for threads that meet more flat blocks than others; each
    // run sums the rows before its first anew.
    const int runs = wanted <= 1 ? 1 : std::min(parts, 4 * wanted);
    auto runStart = [&](int run) {
        const int part = parts * run / runs;
        return y0 + static_cast<int>(static_cast<long long>(rows) * part / parts);
    };
    const int count = std::min(wanted, runs);
    std::unique_ptr<ThreadTeam> team;
    if (count > 1)
        team = std::make_unique<ThreadTeam>(count);
    blur.flat.resize(static_cast<std::size_t>(luma.WidthInBlocks) *
                     static_cast<std::size_t>(luma.HeightInBlocks));
    blur.read.resize(static_cast<std::size_t>(luma.HeightInBlocks));
    blur.written.resize(static_cast<std::size_t>(luma.HeightInBlocks));
    // Only the block rows the rows written and their windows meet: a small rectangle (the
    // live preview's) costs in proportion to itself, not to the picture.
    const int firstBlockRow = std::max(0, y0 - r) / blur.blockH;
    const int lastBlockRow = std::min(h - 1, y1 + r) / blur.blockH;
    ForEachBand(team.get(), lastBlockRow - firstBlockRow + 1, kBlockRowsATask,
                [&](int begin, int end) {
                    for (int by = firstBlockRow + begin; by < firstBlockRow + end; ++by)
                        FindFlatRuns(luma, by, blur);
                });
    bool any = false;
    for (int by = y0 / blur.blockH; by <= y1 / blur.blockH; ++by)
        any = any || !blur.written[static_cast<std::size_t>(by)].empty();
    if (!any)
        return true;
    // Copies of the lines to write within the radius of a boundary between two runs.
    std::vector<int> boundaries;
    for (int run = 1; run < runs; ++run)
        boundaries.push_back(runStart(run));
    BandLines lines(picture, boundaries, r, y0, y1,
                    [&](int y) { return !blur.Written(y).empty(); });
    lines.MakeCopies(team.get());
    blur.lines = lines.Lines();
    ForEachBand(team.get(), runs, 1, [&](int begin, int end) {
        for (int run = begin; run < end; ++run)
            BlurRows(blur, runStart(run), runStart(run + 1) - 1);
    });
    return true;
}

bool BlurFlatBlocks(rastra::Image& picture, const FileCoefficients& file, int radius, int threads) {
    return BlurFlatBlocksRect(picture, file, radius, 0, 0, picture.m_nWidth - 1,
                              picture.m_nHeight - 1, threads);
}

} // namespace JPEG
