#include "engine/suggested_positions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file_coefficients.h"
#include "engine/jpeg_metrics.h"
#include "engine/suggested_faithful.h"
#include "imagefiles/picture_budget.h"
#include "test_jpeg.h"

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

// A camera's fine table: 1 and 2 at the lowest frequencies, coarser towards the corner.
std::vector<unsigned> CameraTable() {
    std::vector<unsigned> table(64);
    for (int k = 0; k < 64; ++k)
        table[static_cast<std::size_t>(k)] = 1u + static_cast<unsigned>((k / 8 + k % 8) / 2);
    return table; // (0, 1), (0, 2), (1, 0), (1, 1), (2, 0): 1, 2, 1, 2, 2
}

// Real files as libjpeg writes them, read as the repair reads them: the rule looks at the
// luma table alone, so grey, 4:4:4, 4:2:2 and 4:2:0 files with one luma table get the same
// positions, whatever their chroma tables.
TEST(SuggestedPositions, TheSamplingDoesNotChangeThem) {
    struct Table {
        const char* name;
        int quality;                // of the chroma table, and of the luma's when not given
        std::vector<unsigned> luma; // empty: the standard table at `quality`
        double low;                 // the mean of its five lowest AC entries
        int blotch, artifacts;
    };
    // Standard tables at 10 (55, 50, 60, 60, 70), 30 (18, 17, 20, 20, 23), 75 (6, 5, 6, 6,
    // 7); a camera's fine luma table beside a coarse chroma table.
    const Table tables[] = {{"quality 10", 10, {}, 59.0, 50, 45},
                            {"quality 30", 30, {}, 19.6, 30, 30},
                            {"quality 75", 75, {}, 6.0, 23, 30},
                            {"camera", 10, CameraTable(), 1.6, 21, 30}};
    struct Sampling {
        const char* name;
        int components, lumaX, lumaY;
        int chromaXGroup, chromaYGroup; // as the file's coefficients hold them
    };
    const Sampling samplings[] = {{"grey", 1, 1, 1, 0, 0},
                                  {"4:4:4", 3, 1, 1, 1, 1},
                                  {"4:2:2", 3, 2, 1, 2, 1},
                                  {"4:2:0", 3, 2, 2, 2, 2}};
    for (const Table& t : tables)
        for (const Sampling& s : samplings) {
            SCOPED_TRACE(std::string(t.name) + ", " + s.name);
            testkit::JpegRecipe recipe = testkit::PatternJpeg(48, 32, s.components, t.quality);
            recipe.lumaXSampling = s.lumaX;
            recipe.lumaYSampling = s.lumaY;
            recipe.lumaTable = t.luma;
            const std::string path =
                enginetest::TempPath("suggest_" + std::to_string(&t - tables) + "_" +
                                     std::to_string(&s - samplings) + ".jpg");
            ASSERT_TRUE(enginetest::WriteJpeg(path, recipe));
            JPEG::FileCoefficients file;
            JPEG::DJpegMetrics metrics;
            ASSERT_TRUE(metrics.ReadJpegFile(path, rastra::PictureBudget(), nullptr, &file));
            ASSERT_EQ(s.components, file.Components());
            if (s.components == 3) {
                EXPECT_EQ(s.chromaXGroup, file.Component(1).XGroup);
                EXPECT_EQ(s.chromaYGroup, file.Component(1).YGroup);
                EXPECT_NE(file.Component(0).Quantisation[1], file.Component(1).Quantisation[1]);
            }
            EXPECT_NEAR(t.low, JPEG::LowFrequencyQuantiser(file), 1e-12);
            const JPEG::SuggestedPositions p = JPEG::SuggestPositions(file);
            EXPECT_EQ(t.blotch, p.Blotch);
            EXPECT_EQ(t.artifacts, p.Artifacts);
            EXPECT_EQ(0, p.Contrast);
            EXPECT_EQ(0, p.Crispness);
        }
}

} // namespace

// The faithful step's intervals: fine luma quantisers (the standard tables from about quality
// 40 on, 11.8 at 50, about 6 at 75) give textured blocks narrow reaches towards zero up to
// row + column 4 and every AC coefficient a wide reach away from it; coarse ones (about 20
// at quality 30) and a file without tables keep the centred defaults.
TEST(SuggestedFaithful, FineQuantisersGiveOffCentreLumaIntervals) {
    const JPEG::FaithfulOptions defaults;
    for (int low : {12, 6, 1, 15}) {
        const JPEG::FaithfulOptions o = JPEG::SuggestFaithfulOptions(FileWithTable(low, 99));
        EXPECT_EQ(8, o.BusyCoefficients) << low;
        EXPECT_EQ(defaults.LumaAwayFromZero[0], o.LumaAwayFromZero[0]) << low;
        EXPECT_EQ(defaults.BusyLumaTowardZero[0], o.BusyLumaTowardZero[0]) << low;
        for (std::size_t k = 1; k < 64; ++k) {
            EXPECT_EQ(0.7, o.LumaAwayFromZero[k]) << low << " " << k;
            EXPECT_EQ(k / 8 + k % 8 <= 4 ? 0.2 : -1.0, o.BusyLumaTowardZero[k]) << low << " " << k;
            EXPECT_EQ(defaults.LumaTowardZero[k], o.LumaTowardZero[k]) << low << " " << k;
        }
        EXPECT_EQ(defaults.Interval, o.Interval);
        EXPECT_EQ(defaults.IntervalNonZero, o.IntervalNonZero);
        EXPECT_EQ(defaults.IntervalSmooth, o.IntervalSmooth);
    }
    for (const JPEG::FaithfulOptions& o :
         {JPEG::SuggestFaithfulOptions(FileWithTable(16, 99)),
          JPEG::SuggestFaithfulOptions(FileWithTable(20, 40)),
          JPEG::SuggestFaithfulOptions(FileWithTable(59, 200)),
          JPEG::SuggestFaithfulOptions(JPEG::FileCoefficients())}) {
        EXPECT_EQ(0, o.BusyCoefficients);
        EXPECT_EQ(defaults.LumaAwayFromZero, o.LumaAwayFromZero);
        EXPECT_EQ(defaults.BusyLumaTowardZero, o.BusyLumaTowardZero);
    }
}
