#include "imaging/raster.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace rastra {

namespace {

bool Inside(std::int64_t x, std::int64_t y, const RasterClip& clip) {
    return x >= 0 && y >= 0 && x < clip.width && y < clip.height;
}

// Steps k in [0, count) at which start + direction * k lies in [0, extent):
// returns false when there are none.
bool VisibleSteps(std::int64_t start, int direction, std::int64_t count, std::int64_t extent,
                  std::int64_t& first, std::int64_t& last) {
    std::int64_t lo, hi;
    if (direction > 0) {
        lo = -start;
        hi = extent - 1 - start;
    } else {
        lo = start - (extent - 1);
        hi = start;
    }
    first = std::max<std::int64_t>(lo, 0);
    last = std::min<std::int64_t>(hi, count - 1);
    return first <= last;
}

} // namespace

void RasterLine(int x1, int y1, int x2, int y2, const RasterClip& clip, const PlotPixel& plot) {
    // 64-bit terms: differences of two ints need 33 bits.
    const std::int64_t dx = std::llabs(std::int64_t{x2} - x1);
    const std::int64_t dy = std::llabs(std::int64_t{y2} - y1);
    const int sx = x2 > x1 ? 1 : -1;
    const int sy = y2 > y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    if (major == 0)
        return;

    // Only the steps whose major coordinate is inside the clip can show. The
    // minor advances before step k are floor((2 minor k + major - 1) / (2 major)),
    // which lets the walk start at the first such step with the same error term.
    std::int64_t first, last;
    if (!VisibleSteps(xMajor ? x1 : y1, xMajor ? sx : sy, major, xMajor ? clip.width : clip.height,
                      first, last))
        return;
    const auto advances =
        static_cast<std::int64_t>((static_cast<__int128>(2 * minor) * first + major - 1) /
                                  (2 * static_cast<__int128>(major)));
    std::int64_t error = 2 * minor - major +
                         static_cast<std::int64_t>(static_cast<__int128>(2 * minor) * first -
                                                   static_cast<__int128>(2 * major) * advances);
    std::int64_t x = x1 + (xMajor ? sx * first : sx * advances);
    std::int64_t y = y1 + (xMajor ? sy * advances : sy * first);
    for (std::int64_t step = first; step <= last; ++step) {
        if (Inside(x, y, clip))
            plot(static_cast<int>(x), static_cast<int>(y));
        if (error > 0) {
            if (xMajor)
                y += sy;
            else
                x += sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        if (xMajor)
            x += sx;
        else
            y += sy;
    }
}

void RasterFrame(int left, int top, int right, int bottom, const RasterClip& clip,
                 const PlotPixel& plot) {
    if (right <= left || bottom <= top)
        return;
    const auto plotIn = [&](std::int64_t x, std::int64_t y) {
        if (Inside(x, y, clip))
            plot(static_cast<int>(x), static_cast<int>(y));
    };
    // Runs are cut to the clip so a huge rectangle costs no more than a small one.
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(right, clip.width);
    for (std::int64_t x = x0; x < x1; ++x) {
        plotIn(x, top);
        if (bottom - 1 != top)
            plotIn(x, bottom - 1);
    }
    const std::int64_t y0 = std::max<std::int64_t>(std::int64_t{top} + 1, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{bottom} - 1, clip.height);
    for (std::int64_t y = y0; y < y1; ++y) {
        plotIn(left, y);
        if (right - 1 != left)
            plotIn(right - 1, y);
    }
}

void RasterCircle(int cx, int cy, int r, const RasterClip& clip, const PlotPixel& plot) {
    if (r < 1)
        return;
    // A circle whose bounding square misses the clip has nothing to show.
    if (std::int64_t{cx} + r < 0 || std::int64_t{cy} + r < 0 ||
        std::int64_t{cx} - r >= clip.width || std::int64_t{cy} - r >= clip.height)
        return;
    std::int64_t x = r, y = 0, decision = 1 - std::int64_t{r};
    while (y <= x) {
        const std::int64_t offsets[8][2] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                                            {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& o : offsets)
            if (Inside(cx + o[0], cy + o[1], clip))
                plot(static_cast<int>(cx + o[0]), static_cast<int>(cy + o[1]));
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
}

} // namespace rastra
