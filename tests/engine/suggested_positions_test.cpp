#include "engine/suggested_positions.h"

#include <gtest/gtest.h>

#include "engine/file_coefficients.h"

namespace {

// A grey file of one block whose luma table holds `low` at the five lowest frequencies
// after DC and `rest` elsewhere.
JPEG::FileCoefficients FileWithTable(int low, int rest) {
    JPEG::ComponentCoefficients c;
    c.WidthInBlocks = 1;
    c.HeightInBlocks = 1;
    for (int k = 0; k < 64; ++k)
        c.Quantisation[k] = static_cast<std::uint16_t>(rest);
    for (int k : {1, 2, 8, 9, 16})
        c.Quantisation[k] = static_cast<std::uint16_t>(low);
    const std::int16_t block[64] = {};
    c.Append(block);
    JPEG::FileCoefficients file;
    EXPECT_TRUE(file.Set(8, 8, {c}));
    return file;
}

TEST(SuggestedPositions, FollowTheLowFrequencyLumaQuantisers) {
    struct Case {
        int low, rest;
        int blotch, artifacts;
    };
    // The standard table at quality 10 (entries 55, 60, 70, 60, 50: mean 59), a middle one,
    // quality 75 (about 6), a camera's fine table, and the coarsest a baseline file can hold.
    for (const Case c : {Case{59, 200, 50, 45}, Case{40, 80, 40, 36}, Case{6, 20, 23, 30},
                         Case{2, 3, 21, 30}, Case{255, 255, 100, 45}}) {
        const JPEG::FileCoefficients file = FileWithTable(c.low, c.rest);
        EXPECT_DOUBLE_EQ(c.low, JPEG::LowFrequencyQuantiser(file));
        const JPEG::SuggestedPositions p = JPEG::SuggestPositions(file);
        EXPECT_EQ(c.blotch, p.Blotch) << c.low;
        EXPECT_EQ(c.artifacts, p.Artifacts) << c.low;
        EXPECT_EQ(0, p.Contrast);
        EXPECT_EQ(0, p.Crispness);
    }
    // Only those five entries count, and a stronger quantiser never asks for less.
    EXPECT_EQ(JPEG::SuggestPositions(FileWithTable(10, 1)).Blotch,
              JPEG::SuggestPositions(FileWithTable(10, 99)).Blotch);
    JPEG::SuggestedPositions previous;
    for (int low = 1; low <= 255; ++low) {
        const JPEG::SuggestedPositions p = JPEG::SuggestPositions(static_cast<double>(low));
        EXPECT_GE(p.Blotch, previous.Blotch);
        EXPECT_GE(p.Artifacts, previous.Artifacts);
        previous = p;
    }
    EXPECT_DOUBLE_EQ(0.0, JPEG::LowFrequencyQuantiser(JPEG::FileCoefficients()));
}

} // namespace
