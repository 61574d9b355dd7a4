#include "engine/selective_smooth.h"

#include <gtest/gtest.h>

#include "test_planes.h"

namespace {

using enginetest::StageFixture;
using JPEG::BlockTypeEnum;

struct WindowCase {
    const char* name;
    BlockTypeEnum type;
    double threshold; // ArtifactThreshold
    int neighbour;    // the eight neighbours of the centre 100
    int expected;     // worked by hand from the weights 5 / 1
};

// Centre at padded (12, 12): block (0, 0) of a 16 x 16 picture.
class SelectiveSmoothWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(SelectiveSmoothWindow, BlendsCentreWithWeightedMean) {
    const WindowCase& c = GetParam();
    StageFixture f(16, 16, c.type);
    auto input = f.Plane([&](int x, int y) {
        return (x >= 11 && x <= 13 && y >= 11 && y <= 13) ? c.neighbour : 100;
    });
    input[f.Index(12, 12)] = 100;
    auto output = f.Plane(0);
    JPEG::SelectiveSmooth(f.Context(), c.threshold, input.data(), output.data(), 8, 8, f.W - 8,
                          f.H - 8);
    EXPECT_EQ(output[f.Index(12, 12)], c.expected);
}

// With A = 12.75 the thresholds are 19 (flat), 12 (textured) and 6 (detailed); a difference
// equal to the threshold weighs 1. Eight neighbours at 100 + d: weight 5 gives
// q = (4500 + 40d) / 45, weight 1 gives q = (1300 + 8d) / 13; output (100 + 2q + 1) / 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SelectiveSmoothWindow,
    testing::Values(WindowCase{"FlatAllNear", JPEG::Flat, 12.75, 104, 102},
                    WindowCase{"FlatBelowThreshold", JPEG::Flat, 12.75, 118, 111},
                    WindowCase{"FlatAtThreshold", JPEG::Flat, 12.75, 119, 107},
                    WindowCase{"TexturedBelowThreshold", JPEG::Textured, 12.75, 111, 106},
                    WindowCase{"TexturedAtThreshold", JPEG::Textured, 12.75, 112, 105},
                    WindowCase{"DetailedBelowThreshold", JPEG::Detailed, 12.75, 105, 103},
                    WindowCase{"DetailedAtThreshold", JPEG::Detailed, 12.75, 106, 102},
                    WindowCase{"ZeroStrengthCopies", JPEG::Flat, 0.0, 104, 100}),
    [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

TEST(SelectiveSmooth, OneFarNeighbour) {
    // Seven neighbours 100, one 200, threshold 19: sum 4200, count 41, q 102, output 101.
    StageFixture f(16, 16, JPEG::Flat);
    auto input = f.Plane(100);
    input[f.Index(13, 11)] = 200;
    auto output = f.Plane(0);
    JPEG::SelectiveSmooth(f.Context(), 12.75, input.data(), output.data(), 8, 8, f.W - 8, f.H - 8);
    EXPECT_EQ(output[f.Index(12, 12)], 101);
}

TEST(SelectiveSmooth, BorderColumnOutsideGridIsCopied) {
    // Padded column 7 lies in block column -1: copied even though its window differs.
    StageFixture f(16, 16, JPEG::Flat);
    auto input = f.Plane([](int x, int) { return x <= 7 ? 50 : 60; });
    auto output = f.Plane(0);
    JPEG::SelectiveSmooth(f.Context(), 255.0, input.data(), output.data(), 8, 8, f.W - 8, f.H - 8);
    for (int y = 8; y < f.H - 8; ++y) {
        EXPECT_EQ(output[f.Index(7, y)], 50) << "row " << y;
        EXPECT_NE(output[f.Index(8, y)], 60) << "row " << y; // smoothed towards 50
    }
}

struct RangeCase {
    const char* name;
    int w, h;
    int x0, y0, x1, y1;          // as handed to the stage (padded)
    int firstColumn, lastColumn; // processed pixels, inclusive
    int firstRow, lastRow;
};

class SelectiveSmoothRange : public testing::TestWithParam<RangeCase> {};

// Two outputs pre-filled differently: a pixel is written exactly where they agree.
TEST_P(SelectiveSmoothRange, WritesExactlyTheProcessedPixels) {
    const RangeCase& c = GetParam();
    StageFixture f(c.w, c.h, JPEG::Flat);
    const auto input = enginetest::NoiseBytes(static_cast<std::size_t>(f.W) * f.H, 7, 90, 110);
    auto low = f.Plane(0), high = f.Plane(255);
    JPEG::SelectiveSmooth(f.Context(false), 40.0, input.data(), low.data(), c.x0, c.y0, c.x1, c.y1);
    JPEG::SelectiveSmooth(f.Context(), 40.0, input.data(), high.data(), c.x0, c.y0, c.x1, c.y1);
    for (int y = 0; y < f.H; ++y) {
        for (int x = 0; x < f.W; ++x) {
            const bool inside =
                x >= c.firstColumn && x <= c.lastColumn && y >= c.firstRow && y <= c.lastRow;
            EXPECT_EQ(low[f.Index(x, y)] == high[f.Index(x, y)], inside) << x << "," << y;
        }
    }
    EXPECT_EQ(f.steps, std::vector<int>(static_cast<std::size_t>(c.lastRow - c.firstRow + 1), 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, SelectiveSmoothRange,
                         testing::Values(
                             // Whole picture 20 x 12 (W 36, H 28): columns 7..26, so the last
                             // picture column (padded 27) is not visited.
                             RangeCase{"WholePicture", 20, 12, 8, 8, 28, 20, 7, 26, 8, 19},
                             RangeCase{"SubRectangle", 32, 24, 16, 8, 32, 24, 15, 30, 8, 23},
                             // A rectangle reaching the plane's edge is cut to W - 1 and H - 1.
                             RangeCase{"ClampedToPlane", 20, 12, 0, 0, 100, 100, 0, 33, 1, 26}),
                         [](const testing::TestParamInfo<RangeCase>& info) {
                             return info.param.name;
                         });

} // namespace
