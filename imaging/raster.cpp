#include "imaging/raster.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>

namespace rastra {

void RasterLine(int x1, int y1, int x2, int y2, const PlotPixel& plot) {
    // 64-bit error terms: coordinates may be any int after the bottom-up mapping.
    const std::int64_t dx = std::llabs(std::int64_t{x2} - x1);
    const std::int64_t dy = std::llabs(std::int64_t{y2} - y1);
    const int sx = x2 > x1 ? 1 : -1;
    const int sy = y2 > y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const std::int64_t major = xMajor ? dx : dy;
    const std::int64_t minor = xMajor ? dy : dx;
    std::int64_t error = 2 * minor - major;
    std::int64_t x = x1, y = y1;
    for (std::int64_t step = 0; step < major; ++step) {
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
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

void RasterFrame(int left, int top, int right, int bottom, const PlotPixel& plot) {
    if (right <= left || bottom <= top)
        return;
    for (std::int64_t x = left; x < right; ++x) {
        plot(static_cast<int>(x), top);
        if (bottom - 1 != top)
            plot(static_cast<int>(x), bottom - 1);
    }
    for (std::int64_t y = std::int64_t{top} + 1; y < std::int64_t{bottom} - 1; ++y) {
        plot(left, static_cast<int>(y));
        if (right - 1 != left)
            plot(right - 1, static_cast<int>(y));
    }
}

void RasterCircle(int cx, int cy, int r, const PlotPixel& plot) {
    if (r < 1)
        return;
    // The eight octants meet on the axes and diagonals; a set keeps every pixel
    // single so the outline is the same whatever order it is drawn in.
    std::set<std::pair<std::int64_t, std::int64_t>> points;
    std::int64_t x = r, y = 0, decision = 1 - std::int64_t{r};
    while (y <= x) {
        const std::int64_t offsets[8][2] = {{x, y},   {y, x},   {-y, x}, {-x, y},
                                            {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (const auto& o : offsets)
            points.emplace(cx + o[0], cy + o[1]);
        ++y;
        if (decision < 0) {
            decision += 2 * y + 1;
        } else {
            --x;
            decision += 2 * (y - x) + 1;
        }
    }
    for (const auto& [px, py] : points)
        if (px >= INT32_MIN && px <= INT32_MAX && py >= INT32_MIN && py <= INT32_MAX)
            plot(static_cast<int>(px), static_cast<int>(py));
}

} // namespace rastra
