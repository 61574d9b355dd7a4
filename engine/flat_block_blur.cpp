// The sums come from running sums: for each column, the sums over the window's rows of the
// flat pixels' channels and their count, moved down a row at a time; along a row, the sums
// of those over the window's columns, moved a column at a time. All in integers, so the
// result is that of summing each window pixel by pixel.
//
// The rows are cut into bands, fixed by the picture alone, that threads take in any order.
// A band reads the rows within the radius of it as they were: its own are kept in a ring of
// 2 radius + 2 lines before it writes them, and those near a boundary between two bands are
// read from copies made before any band starts. So every thread count gives the same bytes.
#include "engine/flat_block_blur.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/file_coefficients.h"
#include "engine/suggested_positions.h"
#include "engine/thread_team.h"
#include "imaging/image.h"

namespace JPEG {
namespace {

// Measured with scripts/quality.sh on both sets, qualities 10 to 75: 6 and 8 gain about
// alike, 12 and 16 less.
constexpr int kRadius = 8;
constexpr int kBandRows = 64;

struct Blur {
    const unsigned char* const* lines; // the picture's lines as they were, top first
    rastra::Image* picture;
    std::vector<unsigned char> flat; // flat[block row][block column] of the luma
    int blocksAcross, blockW, blockH;
    int r;
    int x0, x1; // the columns written
};

// Blurs rows y0 .. y1 of columns blur.x0 .. blur.x1.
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
    Blur blur{nullptr,
              &picture,
              {},
              luma.WidthInBlocks,
              8 * luma.XGroup,
              8 * luma.YGroup,
              std::min(radius, std::max(w, h)),
              x0,
              x1};
    blur.flat.resize(static_cast<std::size_t>(luma.WidthInBlocks) *
                     static_cast<std::size_t>(luma.HeightInBlocks));
    std::int16_t block[64];
    bool any = false;
    for (int by = 0; by < luma.HeightInBlocks; ++by)
        for (int bx = 0; bx < luma.WidthInBlocks; ++bx) {
            luma.Block(bx, by, block);
            bool none = true;
            for (int k = 1; k < 64 && none; ++k)
                none = block[k] == 0;
            blur.flat[static_cast<std::size_t>(by) * luma.WidthInBlocks + bx] = none ? 1 : 0;
            any = any || none;
        }
    if (!any)
        return true;
    const int bands = (y1 - y0 + kBandRows) / kBandRows;
    std::vector<const unsigned char*> lines(static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        lines[static_cast<std::size_t>(y)] = picture.LineFromTop(y);
    // Copies of the lines within the radius of a boundary between two bands.
    const std::size_t stride = static_cast<std::size_t>(w) * 3;
    std::vector<int> copied;
    for (int band = 1; band < bands; ++band) {
        const int boundary = y0 + band * kBandRows;
        for (int y = std::max(0, boundary - blur.r); y < std::min(h, boundary + blur.r); ++y)
            if (copied.empty() || copied.back() < y)
                copied.push_back(y);
    }
    std::unique_ptr<unsigned char[]> copies(new unsigned char[stride * copied.size() + 1]);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        unsigned char* copy = copies.get() + stride * i;
        std::memcpy(copy, picture.LineFromTop(copied[i]), stride);
        lines[static_cast<std::size_t>(copied[i])] = copy;
    }
    blur.lines = lines.data();
    const int count = std::min(threads > 0 ? threads : AvailableProcessors(), bands);
    std::unique_ptr<ThreadTeam> team;
    if (count > 1)
        team = std::make_unique<ThreadTeam>(count);
    ForEachBand(team.get(), bands, 1, [&](int begin, int end) {
        for (int band = begin; band < end; ++band) {
            const int first = y0 + band * kBandRows;
            BlurRows(blur, first, std::min(y1, first + kBandRows - 1));
        }
    });
    return true;
}

bool BlurFlatBlocks(rastra::Image& picture, const FileCoefficients& file, int radius, int threads) {
    return BlurFlatBlocksRect(picture, file, radius, 0, 0, picture.m_nWidth - 1,
                              picture.m_nHeight - 1, threads);
}

} // namespace JPEG
