#include "engine/smooth_blocks.h"

#include <gtest/gtest.h>

#include "test_planes.h"

namespace {

using enginetest::StageFixture;

struct SigmaCase {
    JPEG::BlockTypeEnum type;
    int count;
    double sigma;
};

TEST(BlockSigma, SpreadByClassAndCount) {
    const SigmaCase cases[] = {
        {JPEG::Flat, 0, 1.5},
        {JPEG::Flat, 1, 1.3142857142857143},
        {JPEG::Flat, 2, 1.1285714285714286},
        {JPEG::Flat, 3, 0.9428571428571428},
        {JPEG::Flat, 4, 0.7571428571428571},
        {JPEG::Flat, 5, 0.5714285714285716},
        {JPEG::Flat, 6, 0.3857142857142858},
        {JPEG::Flat, 7, 0.2},
        {JPEG::Textured, 30, 0.2},
        {JPEG::Detailed, 58, 0.2},
        {JPEG::Outside, 0, 0.0},
    };
    for (const SigmaCase& c : cases)
        EXPECT_EQ(JPEG::BlockSigma(c.type, c.count), c.sigma) << c.type << "/" << c.count;
}

// One pixel at padded (12, 12) of a uniform 100 plane, kernel sigma 1.5, radius 3.
// Two neighbours (0, +-1) at 107 give d = 98 and a Gaussian mean of about 100.82:
// with k = 1, m = 49 / 98 = 0.5 blends half centre, half mean -> 100.91 -> 100;
// with k = 2, m = 196 / 98 = 2 > 1 takes the mean -> 101.32 -> 101.
struct BlendCase {
    const char* name;
    int neighbours; // value of (x - 1, y) and (x + 1, y)
    int strength;
    int expected;
};

class AdaptiveBlend : public testing::TestWithParam<BlendCase> {};

TEST_P(AdaptiveBlend, MeanOrBlendByDeviation) {
    const BlendCase& c = GetParam();
    StageFixture f(16, 16);
    auto input = f.Plane(100);
    input[f.Index(11, 12)] = static_cast<unsigned char>(c.neighbours);
    input[f.Index(13, 12)] = static_cast<unsigned char>(c.neighbours);
    auto output = f.Plane(0);
    JPEG::AdaptiveGaussianBlock(input.data(), output.data(), f.W, 12, 12, 1, 1, 1.5, 3, c.strength);
    EXPECT_EQ(output[f.Index(12, 12)], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdaptiveBlend,
                         testing::Values(BlendCase{"Uniform", 100, 1, 100},
                                         BlendCase{"HalfBlend", 107, 1, 100},
                                         BlendCase{"FullMean", 107, 2, 101}),
                         [](const testing::TestParamInfo<BlendCase>& info) {
                             return info.param.name;
                         });

TEST(AdaptiveGaussianBlock, UniformWindowKeepsItsValue) {
    StageFixture f(16, 16);
    for (int v : {0, 1, 128, 254, 255}) {
        const auto input = f.Plane(static_cast<unsigned char>(v));
        auto output = f.Plane(7);
        JPEG::AdaptiveGaussianBlock(input.data(), output.data(), f.W, 8, 8, 8, 8, 1.5, 3, 4);
        for (int y = 8; y < 16; ++y) {
            for (int x = 8; x < 16; ++x)
                ASSERT_EQ(output[f.Index(x, y)], v);
        }
    }
}

TEST(SmoothBlocks, RadiusFollowsTheBlockCount) {
    // Block (1, 1) starts at padded (16, 16); everything left of column 14 is 0, the rest
    // 100. Column 13 lies 3 pixels left of the block: it pulls the first column's mean
    // below 99.5 with radius 3 (flat, count 0..2) and is not read with radius 2 (3..5).
    for (int count : {0, 2, 3, 5}) {
        StageFixture f(16, 16, JPEG::Flat, count);
        const auto input = f.Plane([](int x, int) { return x <= 13 ? 0 : 100; });
        auto output = f.Plane(0);
        JPEG::SmoothBlocks(f.Context(), 64.0, input.data(), output.data(), 8, 8, f.W - 8, f.H - 8);
        EXPECT_EQ(output[f.Index(16, 20)] != 100, count <= 2) << "count " << count;
    }
}

TEST(SmoothBlocks, SmallSpreadKeepsBusyBlocks) {
    // Textured, detailed and flat/7 blocks (sigma 0.2) keep every pixel, however strong.
    for (auto [type, count] :
         {std::pair{JPEG::Textured, 20}, std::pair{JPEG::Detailed, 40}, std::pair{JPEG::Flat, 7}}) {
        StageFixture f(16, 16, type, count);
        const auto input = enginetest::NoiseBytes(static_cast<std::size_t>(f.W) * f.H, 3);
        auto output = f.Plane(0);
        JPEG::SmoothBlocks(f.Context(), 64.0, input.data(), output.data(), 8, 8, f.W - 8, f.H - 8);
        for (int y = 8; y < 24; ++y)
            for (int x = 8; x < 24; ++x)
                ASSERT_EQ(output[f.Index(x, y)], input[f.Index(x, y)]) << x << "," << y;
    }
}

struct CoverCase {
    const char* name;
    int w, h;
    double strength;
    int progressSteps; // block rows when strength >= 1
};

class SmoothBlocksCover : public testing::TestWithParam<CoverCase> {};

// Two outputs pre-filled differently: written pixels agree. Whether copied or smoothed,
// a whole-picture run writes exactly the picture, including the partial last block row and
// column, and nothing of the border.
TEST_P(SmoothBlocksCover, WritesExactlyThePicture) {
    const CoverCase& c = GetParam();
    StageFixture f(c.w, c.h, JPEG::Flat, 0);
    f.SetBlock(0, 0, JPEG::Textured, 12);
    const auto input = enginetest::NoiseBytes(static_cast<std::size_t>(f.W) * f.H, 11, 80, 120);
    auto low = f.Plane(0), high = f.Plane(255);
    JPEG::SmoothBlocks(f.Context(false), c.strength, input.data(), low.data(), 8, 8, f.W - 8,
                       f.H - 8);
    JPEG::SmoothBlocks(f.Context(), c.strength, input.data(), high.data(), 8, 8, f.W - 8, f.H - 8);
    for (int y = 0; y < f.H; ++y) {
        for (int x = 0; x < f.W; ++x) {
            const bool inside = x >= 8 && x < f.W - 8 && y >= 8 && y < f.H - 8;
            ASSERT_EQ(low[f.Index(x, y)] == high[f.Index(x, y)], inside) << x << "," << y;
            if (c.strength < 1 && inside) {
                ASSERT_EQ(low[f.Index(x, y)], input[f.Index(x, y)]);
            }
        }
    }
    EXPECT_EQ(f.steps, std::vector<int>(static_cast<std::size_t>(c.progressSteps), 5));
}

INSTANTIATE_TEST_SUITE_P(Cases, SmoothBlocksCover,
                         testing::Values(
                             // Height 100 (H 116): block rows 1..13, the last covering 4 rows.
                             CoverCase{"PartialBlocks", 12, 100, 1.0, 13},
                             // Height 24 (H 40): block rows 1..4, the last covering none.
                             CoverCase{"MultipleOfEight", 16, 24, 2.0, 4},
                             CoverCase{"BelowOneCopies", 20, 12, 0.99, 0}),
                         [](const testing::TestParamInfo<CoverCase>& info) {
                             return info.param.name;
                         });

} // namespace
