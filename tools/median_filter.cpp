// Median filter entry: checks the radius, builds the window's membership from the shape
// and shares the rows among threads; the sliding histogram itself is in median_rows.cpp.
// Progress is reported on the calling thread, once per row, in row order.

#include "tools/median_filter.h"

#include "tools/median_columns.h"
#include "tools/median_rows.h"
#include "tools/median_select.h"
#include "tools/row_bands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

} // namespace

int MedianFilter(int width, int height, int stride, const unsigned char* src, unsigned char* dst,
                 int radius, unsigned char shape, RowProgressFn progress, void* progressTarget,
                 int threads, const std::atomic<bool>* stop) {
    if (radius < 1)
        return -1;

    // A clipped window never reaches more than width - 1 columns or height - 1 rows from
    // its centre, so the mask only needs that much of the (2R+1)^2 window: a large radius
    // on a small picture does not ask for a huge table, and the results are those of the
    // full window.
    const int rx = std::min(radius, std::max(width - 1, 0));
    const int ry = std::min(radius, std::max(height - 1, 0));
    const std::size_t maskWidth = 2 * std::size_t(rx) + 1;

    // Allocation failure is a status here, not an exception.
    const std::size_t cells = (2 * std::size_t(ry) + 1) * maskWidth;
    std::unique_ptr<std::uint8_t[]> mask(new (std::nothrow) std::uint8_t[cells]());
    if (!mask)
        return -2;
    for (int dy = -ry; dy <= ry; ++dy)
        for (int dx = -rx; dx <= rx; ++dx)
            if (IsMember(shape, radius, dy, dx))
                mask[std::size_t(dy + ry) * maskWidth + std::size_t(dx + rx)] = 1;
    tools::MedianWindow window;
    try {
        window = tools::WindowFromMask(mask.get(), rx, ry);
    } catch (const std::bad_alloc&) {
        return -2;
    }
    mask.reset();
    if (width < 1 || height < 1)
        return 0;

    // Large squares take the column histograms, whose work per pixel does not grow with
    // the radius (their 16-bit counters hold up to 65535 cells); every other window slides
    // its own histograms or selects. Rows are independent in both, so bands of rows go to
    // the threads: short ones keep the progress smooth, while the column histograms want
    // longer ones, since each band first fills them with 2R+1 rows.
    const bool square = shape != msX && shape != msPlus && shape != msRound;
    const bool columns = square && cells > std::size_t(tools::kMaxSelectMembers) && cells <= 65535;
    const int band = columns ? 96 : 8;
    const int teamSize = tools::ToolThreads(threads, height, band);
    // A stop is looked at between bands: the bands under way finish, the rest are
    // skipped.
    auto stopped = [stop] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    tools::ForEachRowBand(
        height, band, teamSize,
        [&](int y0, int y1) {
            if (stopped())
                return;
            if (columns) {
                try {
                    tools::MedianSquareRows(radius, width, height, stride, src, dst, y0, y1);
                    return;
                } catch (const std::bad_alloc&) {
                    // No room for the column histograms: the sliding window needs none.
                }
            }
            tools::MedianRows(window, width, height, stride, src, dst, y0, y1);
        },
        [&](int y0, int y1) {
            if (progress)
                for (int y = y0; y < y1 && !stopped(); ++y)
                    progress(progressTarget);
        });
    return stopped() ? -3 : 0;
}
