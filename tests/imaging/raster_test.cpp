// The rasteriser's clipped walks against the plain unclipped walk, and the cost of
// coordinates far outside the picture.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>
#include <set>
#include <utility>

#include "imaging/raster.h"

using namespace rastra;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The plain walk: every step from the start, clipped only when plotting.
PixelSet PlainLine(int x1, int y1, int x2, int y2, const RasterClip& clip) {
    PixelSet pixels;
    const long long dx = std::llabs((long long)x2 - x1), dy = std::llabs((long long)y2 - y1);
    const int sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    long long error = 2 * minor - major, x = x1, y = y1;
    for (long long step = 0; step < major; ++step) {
        if (x >= 0 && y >= 0 && x < clip.width && y < clip.height)
            pixels.emplace(int(x), int(y));
        if (error > 0) {
            (xMajor ? y : x) += xMajor ? sy : sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return pixels;
}

PixelSet Collect(const std::function<void(const PlotPixel&)>& draw) {
    PixelSet pixels;
    draw([&pixels](int x, int y) { pixels.emplace(x, y); });
    return pixels;
}

} // namespace

TEST(Raster, ClippedLinesMatchThePlainWalk) {
    const RasterClip clip{13, 9};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-40, 50);
    for (int i = 0; i < 3000; ++i) {
        const int x1 = coordinate(random), y1 = coordinate(random);
        const int x2 = coordinate(random), y2 = coordinate(random);
        const PixelSet clipped =
            Collect([&](const PlotPixel& plot) { RasterLine(x1, y1, x2, y2, clip, plot); });
        ASSERT_EQ(clipped, PlainLine(x1, y1, x2, y2, clip))
            << x1 << "," << y1 << " -> " << x2 << "," << y2;
    }
}

TEST(Raster, FarCoordinatesCostNoMoreThanThePicture) {
    const RasterClip clip{5, 4};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Collect([&](const PlotPixel& p) {
                  RasterLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, clip, p);
              }),
              (PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}}));
    EXPECT_EQ(Collect([&](const PlotPixel& p) { RasterLine(INT_MAX, 2, INT_MIN, 2, clip, p); }),
              (PixelSet{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
    EXPECT_EQ(
        Collect([&](const PlotPixel& p) { RasterFrame(INT_MIN, 1, INT_MAX, 3, clip, p); }),
        (PixelSet{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
    EXPECT_TRUE(
        Collect([&](const PlotPixel& p) { RasterCircle(INT_MAX, 0, 1000000, clip, p); }).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
