// The median filter as first written, kept as the oracle of the fast one: each pixel
// rebuilds three 256-bin histograms from the member cells of its window and reads each
// channel's median off a cumulative scan. Interior pixels use a precomputed table of
// member offsets; pixels within the radius of the border walk the window clipped to the
// picture.

#include "reference/median_plain.h"

#include "tools/median_filter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Membership of cell (dy, dx), both in -R..R. Every shape is symmetric under
// exchanging dx and dy and always contains the centre.
bool IsMember(unsigned char shape, int radius, int dy, int dx) {
    switch (shape) {
    case msX:
        return dx == dy || dx == -dy;
    case msPlus:
        return dx == 0 || dy == 0;
    case msRound: {
        const std::int64_t r1 = std::int64_t(radius) + 1;
        return std::int64_t(dx) * dx + std::int64_t(dy) * dy <= r1 * r1;
    }
    default:
        return true;
    }
}

// The first value whose running count reaches `rank`.
unsigned char RankValue(const std::uint32_t* histogram, std::uint32_t rank) {
    std::uint32_t sum = 0;
    for (int v = 0; v < 256; ++v) {
        sum += histogram[v];
        if (sum >= rank)
            return static_cast<unsigned char>(v);
    }
    return 255;
}

} // namespace

int PlainMedianFilter(int width, int height, int stride, const unsigned char* src,
                      unsigned char* dst, int radius, unsigned char shape, RowProgressFn progress,
                      void* progressTarget) {
    if (radius < 1)
        return -1;

    // A clipped window never reaches more than width - 1 columns or height - 1 rows
    // from its centre, so the mask only needs that much of the (2R+1)^2 window; the
    // full window, and the interior offset table, exist only when some pixel has
    // its whole window inside the picture (then the radius is below half of both
    // sides). The results are those of the full window, and a large radius on a
    // small picture does not ask for a huge table.
    const int rx = std::min(radius, std::max(width - 1, 0));
    const int ry = std::min(radius, std::max(height - 1, 0));
    const std::size_t maskWidth = 2 * std::size_t(rx) + 1;
    const bool hasInterior = std::int64_t(width) > 2 * std::int64_t(radius) + 1 &&
                             std::int64_t(height) > 2 * std::int64_t(radius) + 1;

    // Allocation failure is a status here, not an exception.
    const std::size_t cells = (2 * std::size_t(ry) + 1) * maskWidth;
    std::unique_ptr<std::uint8_t[]> mask(new (std::nothrow) std::uint8_t[cells]());
    std::unique_ptr<std::ptrdiff_t[]> members; // offsets of the member cells, row-major
    if (hasInterior)
        members.reset(new (std::nothrow) std::ptrdiff_t[cells]);
    if (!mask || (hasInterior && !members))
        return -2;
    std::size_t memberCount = 0;
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx)
            if (IsMember(shape, radius, dy, dx)) {
                mask[std::size_t(dy + ry) * maskWidth + std::size_t(dx + rx)] = 1;
                if (hasInterior)
                    members[memberCount++] = std::ptrdiff_t(dx) * 3 + std::ptrdiff_t(dy) * stride;
            }

    std::uint32_t hist[3][256];
    for (int y = 0; y < height; ++y) {
        const unsigned char* srcRow = src + std::ptrdiff_t(y) * stride;
        unsigned char* dstRow = dst + std::ptrdiff_t(y) * stride;
        const bool rowInterior = hasInterior && y > radius && y < height - radius;
        for (int x = 0; x < width; ++x) {
            std::memset(hist, 0, sizeof hist);
            std::uint32_t n = 0;
            const unsigned char* centre = srcRow + std::ptrdiff_t(x) * 3;
            if (rowInterior && x > radius && x < width - radius) {
                for (std::size_t i = 0; i < memberCount; ++i) {
                    const unsigned char* p = centre + members[i];
                    ++hist[0][p[0]];
                    ++hist[1][p[1]];
                    ++hist[2][p[2]];
                }
                n = static_cast<std::uint32_t>(memberCount);
            } else {
                // Only cells inside the picture count: no edge copies, no zero fill.
                const int dyLo = -std::min(y, radius), dyHi = std::min(height - 1 - y, radius);
                const int dxLo = -std::min(x, radius), dxHi = std::min(width - 1 - x, radius);
                for (int dy = dyLo; dy <= dyHi; ++dy) {
                    const std::uint8_t* maskRow = &mask[std::size_t(dy + ry) * maskWidth + rx];
                    const unsigned char* row = centre + std::ptrdiff_t(dy) * stride;
                    for (int dx = dxLo; dx <= dxHi; ++dx) {
                        if (!maskRow[dx])
                            continue;
                        const unsigned char* p = row + std::ptrdiff_t(dx) * 3;
                        ++hist[0][p[0]];
                        ++hist[1][p[1]];
                        ++hist[2][p[2]];
                        ++n;
                    }
                }
            }
            // For an even count (clipped windows only) this picks the upper middle value.
            const std::uint32_t rank = n / 2 + 1;
            unsigned char* out = dstRow + std::ptrdiff_t(x) * 3;
            out[0] = RankValue(hist[0], rank);
            out[1] = RankValue(hist[1], rank);
            out[2] = RankValue(hist[2], rank);
        }
        if (progress)
            progress(progressTarget);
    }
    return 0;
}
