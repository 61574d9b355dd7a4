#include "engine/deblock_edges.h"

#include <array>

#include <gtest/gtest.h>

#include "test_planes.h"

namespace {

using enginetest::StageFixture;
using Line = std::array<double, 16>;

Line Step(double left, double right) {
    Line a;
    for (int k = 0; k < 16; ++k)
        a[k] = k < 8 ? left : right;
    return a;
}

struct LineCase {
    const char* name;
    Line a;
    double s;               // line strength B / 2
    int flatness;           // EdgeFlatness with limit s / 2
    bool strong, weak;      // which filter accepts the line
    std::array<int, 8> out; // samples 4..11 after the stage's choice, rounded
};

class DeblockLine : public testing::TestWithParam<LineCase> {};

TEST_P(DeblockLine, FlatnessFiltersAndRounding) {
    const LineCase& c = GetParam();
    EXPECT_EQ(JPEG::EdgeFlatness(c.a.data(), c.s * 0.5), c.flatness);
    Line b = c.a;
    EXPECT_EQ(JPEG::StrongEdgeFilter(c.a.data(), b.data(), c.s), c.strong);
    Line w = c.a;
    EXPECT_EQ(JPEG::WeakEdgeFilter(c.a.data(), w.data(), 2 * c.s), c.weak);
    const Line& chosen = c.flatness > 7 && c.strong ? b : w;
    for (int k = 4; k <= 11; ++k)
        EXPECT_EQ(static_cast<int>(chosen[k] + 0.5), c.out[k - 4]) << "sample " << k;
}

Line Alternating() {
    Line a;
    for (int k = 0; k < 16; ++k)
        a[k] = k % 2 ? 110 : 100;
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeblockLine,
    testing::Values(
        // B = 32: flatness 8, range 10 <= 16: the strong filter.
        LineCase{"StepStrong",
                 Step(100, 110),
                 16,
                 8,
                 true,
                 true,
                 {101, 101, 103, 104, 106, 108, 109, 109}},
        // B = 12.8: range 10 > 6.4, so the weak filter (limit 12.8) on samples 7 and 8.
        LineCase{"StepWeak",
                 Step(100, 110),
                 6.4,
                 8,
                 false,
                 true,
                 {100, 100, 100, 103, 108, 110, 110, 110}},
        // Every inner step 10 > s / 2 = 8 (flatness 0), yet the weak filter still runs.
        LineCase{"RoughLineWeak",
                 Alternating(),
                 16,
                 0,
                 true,
                 true,
                 {100, 110, 100, 105, 105, 110, 100, 110}},
        // Range around the edge 40 > 2s = 32: no filter.
        LineCase{"TallStepUntouched",
                 Step(100, 140),
                 16,
                 8,
                 false,
                 false,
                 {100, 100, 100, 100, 140, 140, 140, 140}}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// Vertical step 100 | 110 at padded column 16 of a 16 x 16 picture (2 x 2 flat blocks).
struct EdgeCase {
    const char* name;
    double strength;
    JPEG::BlockTypeEnum rightBlocks;
    std::array<int, 8> columns12to19;
};

class DeblockVerticalEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(DeblockVerticalEdge, FiltersRowsOfFlatFlatEdgesOnly) {
    const EdgeCase& c = GetParam();
    StageFixture f(16, 16);
    f.SetBlock(1, 0, c.rightBlocks);
    f.SetBlock(1, 1, c.rightBlocks);
    const auto test = f.Plane([](int x, int) { return x < 16 ? 100 : 110; });
    auto filter = test;
    JPEG::DeblockEdges(f.Context(), c.strength, test.data(), filter.data(), 8, 8, f.W - 8, f.H - 8);
    for (int y = 0; y < f.H; ++y) {
        for (int x = 0; x < f.W; ++x) {
            int expected = test[f.Index(x, y)];
            if (y >= 8 && y < 24 && x >= 12 && x <= 19)
                expected = c.columns12to19[x - 12];
            ASSERT_EQ(filter[f.Index(x, y)], expected) << x << "," << y;
        }
    }
    // Edge columns 8, 16, 24 and edge rows 8, 16, 24.
    EXPECT_EQ(f.steps, std::vector<int>(6, 2));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeblockVerticalEdge,
    testing::Values(
        EdgeCase{"Strong", 32, JPEG::Flat, {101, 101, 103, 104, 106, 108, 109, 109}},
        EdgeCase{"Weak", 12.8, JPEG::Flat, {100, 100, 100, 103, 108, 110, 110, 110}},
        EdgeCase{"BelowTwoDoesNothing", 1.99, JPEG::Flat, {100, 100, 100, 100, 110, 110, 110, 110}},
        EdgeCase{
            "TexturedNeighbour", 128, JPEG::Textured, {100, 100, 100, 100, 110, 110, 110, 110}},
        EdgeCase{
            "DetailedNeighbour", 128, JPEG::Detailed, {100, 100, 100, 100, 110, 110, 110, 110}}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST(DeblockEdges, ReachesTheBorderRowAndColumnOfPartialBlocks) {
    // The rectangle's last row (column) lies in the border but still in the last, partial
    // block row (column), so its line is filtered; the next one is not. One block row
    // (column) keeps the other pass idle. Sample 7 of the 100 | 110 step becomes 104.
    {
        StageFixture f(16, 4); // H 20: rows 8..12 filtered, padded row 12 = picture row 4
        const auto test = f.Plane([](int x, int) { return x < 16 ? 100 : 110; });
        auto filter = test;
        JPEG::DeblockEdges(f.Context(), 32, test.data(), filter.data(), 8, 8, f.W - 8, f.H - 8);
        for (int y = 0; y < f.H; ++y)
            EXPECT_EQ(filter[f.Index(15, y)], y >= 8 && y <= 12 ? 104 : 100) << "row " << y;
    }
    {
        StageFixture f(4, 16); // W 20: columns 8..12 filtered
        const auto test = f.Plane([](int, int y) { return y < 16 ? 100 : 110; });
        auto filter = test;
        JPEG::DeblockEdges(f.Context(), 32, test.data(), filter.data(), 8, 8, f.W - 8, f.H - 8);
        for (int x = 0; x < f.W; ++x)
            EXPECT_EQ(filter[f.Index(x, 15)], x >= 8 && x <= 12 ? 104 : 100) << "column " << x;
    }
}

TEST(DeblockEdges, HorizontalPassJudgesFlatnessOnTheTestPlane) {
    // One block column (8 x 16 picture): pass 1 finds no flat/flat edge and leaves the filter
    // plane alone. The test plane is a smooth step down the column (flatness 9), the filter
    // plane alternates 100 / 112 by row (flatness 0 if judged there). Judged on the test
    // plane the strong filter runs on the alternating samples:
    // even k: (10 x 100 + 6 x 112) / 16 = 104.5, odd k: (10 x 112 + 6 x 100) / 16 = 107.5.
    // Judged on the filter plane only the weak filter would run (samples 7, 8 -> 106).
    StageFixture f(8, 16);
    const auto test = f.Plane([](int, int y) { return y < 16 ? 100 : 110; });
    auto filter = f.Plane([](int, int y) { return y % 2 ? 112 : 100; });
    JPEG::DeblockEdges(f.Context(), 32, test.data(), filter.data(), 8, 8, f.W - 8, f.H - 8);
    for (int x = 8; x < 16; ++x) {
        for (int y = 12; y <= 19; ++y)
            EXPECT_EQ(filter[f.Index(x, y)], y % 2 ? 108 : 105) << x << "," << y;
    }
    EXPECT_EQ(filter[f.Index(16, 12)], 100); // column 16 joins blocks outside the grid
}

} // namespace
