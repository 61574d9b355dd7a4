#include "engine/jpeg_metrics.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/temp_folder.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace {

using testkit::JpegRecipe;
using testkit::TempPath;
using testkit::WriteJpeg;

// A coefficient block with the given (position, value) entries and a flat table q.
struct ClassifyCase {
    const char* name;
    std::vector<std::pair<int, int>> coefficients;
    int q;
    JPEG::BlockTypeEnum type;
    int count;
};

std::vector<std::pair<int, int>> HighFrequency(int n, int value) {
    // Natural-order positions with row + column >= 3.
    std::vector<std::pair<int, int>> entries;
    for (int i = 1; i < 64 && static_cast<int>(entries.size()) < n; ++i)
        if (i / 8 + i % 8 >= 3)
            entries.push_back({i, value});
    return entries;
}

std::vector<std::pair<int, int>> Plus(std::vector<std::pair<int, int>> a,
                                      std::initializer_list<std::pair<int, int>> b) {
    a.insert(a.end(), b);
    return a;
}

class ClassifyBlock : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyBlock, ClassAndCount) {
    const ClassifyCase& c = GetParam();
    std::int16_t coefficients[64] = {};
    std::uint16_t q[64];
    for (auto& v : q)
        v = static_cast<std::uint16_t>(c.q);
    for (auto [i, v] : c.coefficients)
        coefficients[i] = static_cast<std::int16_t>(v);
    const JPEG::BlockClass result = JPEG::DJpegMetrics::ClassifyBlock(coefficients, q);
    EXPECT_EQ(result.type, c.type);
    EXPECT_EQ(result.count, c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyBlock,
    testing::Values(
        ClassifyCase{"AllZero", {}, 1, JPEG::Flat, 0},
        ClassifyCase{"DcIgnored", {{0, 30000}}, 16, JPEG::Flat, 0},
        ClassifyCase{"SevenIsFlat", HighFrequency(7, 40), 1, JPEG::Flat, 7},
        ClassifyCase{"EightNoLowIsDetailed", HighFrequency(8, 6), 1, JPEG::Detailed, 8},
        // Significance is strict: magnitude 5 does not count, 6 does, with either sign.
        ClassifyCase{"MagnitudeFiveIgnored", HighFrequency(20, 5), 1, JPEG::Flat, 0},
        ClassifyCase{"QuantisedMagnitudeFive", HighFrequency(20, -1), 5, JPEG::Flat, 0},
        ClassifyCase{"NegativeSixCounts", HighFrequency(9, -2), 3, JPEG::Detailed, 9},
        // 0.8 x high mean 10 = low mean 8: equality is textured; low mean 7 is detailed.
        ClassifyCase{"EqualMeansTextured", Plus(HighFrequency(8, 10), {{1, 8}}), 1, JPEG::Textured,
                     8},
        ClassifyCase{"LowMeanBelowDetailed", Plus(HighFrequency(8, 10), {{1, 7}}), 1,
                     JPEG::Detailed, 8},
        // The five low positions (0,1) (0,2) (1,0) (1,1) (2,0); (0,3) (1,2) (2,1) (3,0) are
        // high, so the count is 8 and the large low mean makes the block textured.
        ClassifyCase{"LowPositions",
                     {{1, 100},
                      {2, 100},
                      {8, 100},
                      {9, 100},
                      {16, 100},
                      {3, 10},
                      {10, 10},
                      {17, 10},
                      {24, 10},
                      {4, 10},
                      {11, 10},
                      {18, 10},
                      {25, 10}},
                     1,
                     JPEG::Textured,
                     8},
        // Products beyond 32 bits are still exact magnitudes.
        ClassifyCase{"LargeProducts", HighFrequency(8, -32768), 65535, JPEG::Detailed, 8}),
    [](const testing::TestParamInfo<ClassifyCase>& info) { return info.param.name; });

// The classification the plain way: the significant terms picked one by one.
JPEG::BlockClass PlainClassify(const std::int16_t coefficients[64],
                               const std::uint16_t quantisation[64]) {
    int lowCount = 0, highCount = 0;
    long long lowSum = 0, highSum = 0;
    for (int i = 1; i < 64; ++i) {
        const long long m = std::llabs(static_cast<long long>(quantisation[i]) * coefficients[i]);
        if (m <= 5)
            continue;
        if (i / 8 + i % 8 < 3) {
            ++lowCount;
            lowSum += m;
        } else {
            ++highCount;
            highSum += m;
        }
    }
    const double lowMean = lowCount != 0 ? static_cast<double>(lowSum) / lowCount : 0.0;
    const double highMean = highCount != 0 ? static_cast<double>(highSum) / highCount : 0.0;
    const JPEG::BlockTypeEnum type = highCount <= 7             ? JPEG::Flat
                                     : 0.8 * highMean > lowMean ? JPEG::Detailed
                                                                : JPEG::Textured;
    return {type, highCount};
}

// Blocks of every kind against the plain loop, with the wider vectors and without: sparse and
// dense, small values around the significance bound, the extremes of both types (a sum of 58 terms
// near 2^31), and the mean comparison at its edge.
TEST(ClassifyBlockFast, GivesThePlainClassification) {
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    int kinds[3] = {0, 0, 0};
    for (int round = 0; round < 20000; ++round) {
        std::int16_t c[64] = {};
        std::uint16_t q[64];
        const int style = round % 5;
        for (int i = 0; i < 64; ++i) {
            q[i] = static_cast<std::uint16_t>(style == 4 ? 65535 - next() % 3 : 1 + next() % 40);
            const std::uint32_t r = next();
            switch (style) {
            case 0: // sparse, small
                c[i] = static_cast<std::int16_t>(r % 4 == 0 ? static_cast<int>(r % 13) - 6 : 0);
                break;
            case 1: // around the bound with q = 1 .. 3
                q[i] = static_cast<std::uint16_t>(1 + r % 3);
                c[i] = static_cast<std::int16_t>(static_cast<int>((r >> 4) % 9) - 4);
                break;
            case 2: // dense, wide
                c[i] = static_cast<std::int16_t>(static_cast<int>(r % 2001) - 1000);
                break;
            case 3: // low terms against high terms of set sizes
                c[i] = static_cast<std::int16_t>((i / 8 + i % 8 < 3 ? 8 : 10) * (r % 2 ? 1 : -1) *
                                                 (r % 3 != 0));
                q[i] = 1;
                break;
            default: // the extremes
                c[i] = static_cast<std::int16_t>(r % 2 ? -32768 : 32767);
                break;
            }
        }
        const JPEG::BlockClass fast = JPEG::DJpegMetrics::ClassifyBlock(c, q);
        const JPEG::BlockClass portable = JPEG::DJpegMetrics::ClassifyBlockPortable(c, q);
        const JPEG::BlockClass plain = PlainClassify(c, q);
        ASSERT_EQ(fast.type, plain.type) << "round " << round;
        ASSERT_EQ(fast.count, plain.count) << "round " << round;
        ASSERT_EQ(portable.type, plain.type) << "round " << round;
        ASSERT_EQ(portable.count, plain.count) << "round " << round;
        ++kinds[fast.type];
    }
    // Every class came up, so each branch of the comparison was checked.
    EXPECT_GT(kinds[JPEG::Flat], 0);
    EXPECT_GT(kinds[JPEG::Textured], 0);
    EXPECT_GT(kinds[JPEG::Detailed], 0);
}

TEST(DJpegMetrics, EmptyGridIsOutsideEverywhere) {
    JPEG::DJpegMetrics metrics;
    int count = 42;
    EXPECT_EQ(metrics.BlockClassAt(0, 0, &count), JPEG::Outside);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(metrics.WidthInBlocks(), 0);
}

JpegRecipe Colour(int w, int h, bool subsample) {
    JpegRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.subsampleChroma = subsample;
    return recipe;
}

JpegRecipe Grey(int w, int h) {
    JpegRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.components = 1;
    recipe.input = JCS_GRAYSCALE;
    recipe.coded = JCS_GRAYSCALE;
    return recipe;
}

struct FileCase {
    const char* name;
    JpegRecipe recipe;
    bool accepted;
    int width, height; // block grid when accepted
};

class ReadJpegFile : public testing::TestWithParam<FileCase> {};

TEST_P(ReadJpegFile, AcceptsLuminanceCodedFilesOnly) {
    const FileCase& c = GetParam();
    const std::string path = TempPath(std::string(c.name) + ".jpg");
    ASSERT_TRUE(WriteJpeg(path, c.recipe));
    JPEG::DJpegMetrics metrics;
    EXPECT_EQ(metrics.ReadJpegFile(path), c.accepted);
    EXPECT_EQ(metrics.WidthInBlocks(), c.width);
    EXPECT_EQ(metrics.HeightInBlocks(), c.height);
    int count = -1;
    EXPECT_EQ(metrics.BlockClassAt(c.width, 0, &count), JPEG::Outside);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(metrics.BlockClassAt(-1, 0), JPEG::Outside);
    EXPECT_EQ(metrics.BlockClassAt(0, c.height), JPEG::Outside);
    EXPECT_EQ(metrics.BlockClassAt(0, -1), JPEG::Outside);
}

JpegRecipe RgbCoded() {
    JpegRecipe recipe = Colour(16, 16, false);
    recipe.coded = JCS_RGB; // Adobe marker, no colour transform
    return recipe;
}

JpegRecipe CmykCoded() {
    JpegRecipe recipe = Colour(16, 16, false);
    recipe.components = 4;
    recipe.input = JCS_CMYK;
    recipe.coded = JCS_CMYK;
    return recipe;
}

JpegRecipe Slot1(JpegRecipe recipe) {
    recipe.luminanceTableInSlot1 = true;
    return recipe;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadJpegFile,
    testing::Values(FileCase{"Subsampled17x9", Colour(17, 9, true), true, 3, 2},
                    FileCase{"FullChroma17x9", Colour(17, 9, false), true, 3, 2},
                    FileCase{"Grey16x16", Grey(16, 16), true, 2, 2},
                    FileCase{"OnePixel", Colour(1, 1, true), true, 1, 1},
                    FileCase{"TableInSlot1", Slot1(Grey(24, 8)), true, 3, 1},
                    FileCase{"RgbRefused", RgbCoded(), false, 0, 0},
                    FileCase{"CmykRefused", CmykCoded(), false, 0, 0}),
    [](const testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// A 24 x 8 grey picture: blocks 0 and 2 uniform, block 1 a one-pixel checkerboard.
JpegRecipe Checkered(bool slot1) {
    JpegRecipe recipe = Grey(24, 8);
    recipe.quality = 100;
    recipe.luminanceTableInSlot1 = slot1;
    recipe.pixels.resize(24 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            recipe.pixels[y * 24 + x] = (x >= 8 && x < 16 && (x + y) % 2) ? 230 : 30;
    return recipe;
}

TEST(DJpegMetrics, ClassesSitAtTheirBlocks) {
    for (bool slot1 : {false, true}) {
        const std::string path = TempPath(slot1 ? "checker1.jpg" : "checker0.jpg");
        ASSERT_TRUE(WriteJpeg(path, Checkered(slot1)));
        JPEG::DJpegMetrics metrics;
        ASSERT_TRUE(metrics.ReadJpegFile(path));
        int counts[3];
        EXPECT_EQ(metrics.BlockClassAt(0, 0, &counts[0]), JPEG::Flat);
        EXPECT_EQ(metrics.BlockClassAt(1, 0, &counts[1]), JPEG::Detailed);
        EXPECT_EQ(metrics.BlockClassAt(2, 0, &counts[2]), JPEG::Flat);
        EXPECT_EQ(counts[0], 0);
        EXPECT_GE(counts[1], 8);
        EXPECT_EQ(counts[2], 0);
    }
}

std::vector<unsigned char> ValidJpegBytes() {
    const std::string path = TempPath("valid.jpg");
    JpegRecipe recipe = Colour(40, 40, true);
    recipe.pixels.resize(40 * 40 * 3);
    for (std::size_t i = 0; i < recipe.pixels.size(); ++i)
        recipe.pixels[i] = static_cast<unsigned char>((i * 37) % 251);
    EXPECT_TRUE(WriteJpeg(path, recipe));
    return testkit::ReadFile(path);
}

TEST(DJpegMetrics, DamagedFilesFailAndKeepThePreviousGrid) {
    const std::vector<unsigned char> valid = ValidJpegBytes();
    ASSERT_GT(valid.size(), 400u);
    const std::string good = TempPath("good.jpg");
    testkit::WriteFile(good, valid);

    struct Damage {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const Damage damaged[] = {
        {"empty", {}},
        {"garbage", std::vector<unsigned char>(500, 0x5A)},
        {"header cut", std::vector<unsigned char>(valid.begin(), valid.begin() + 100)},
        {"only SOI", {0xFF, 0xD8}},
    };
    for (const Damage& d : damaged) {
        JPEG::DJpegMetrics metrics;
        ASSERT_TRUE(metrics.ReadJpegFile(good));
        int before = -1;
        const JPEG::BlockTypeEnum type = metrics.BlockClassAt(2, 3, &before);
        const std::string path = TempPath("damaged.jpg");
        testkit::WriteFile(path, d.bytes);
        EXPECT_FALSE(metrics.ReadJpegFile(path)) << d.name;
        EXPECT_EQ(metrics.WidthInBlocks(), 5) << d.name;
        EXPECT_EQ(metrics.HeightInBlocks(), 5) << d.name;
        int after = -2;
        EXPECT_EQ(metrics.BlockClassAt(2, 3, &after), type) << d.name;
        EXPECT_EQ(after, before) << d.name;
    }
    JPEG::DJpegMetrics metrics;
    EXPECT_FALSE(metrics.ReadJpegFile(TempPath("does-not-exist.jpg")));
    EXPECT_FALSE(metrics.ReadJpegStream(nullptr));
}

TEST(DJpegMetrics, DataCutInsideTheScanIsStillRead) {
    // libjpeg only warns about a premature end of the entropy data.
    const std::vector<unsigned char> valid = ValidJpegBytes();
    const std::string path = TempPath("scan-cut.jpg");
    testkit::WriteFile(path, std::vector<unsigned char>(valid.begin(), valid.end() - 200));
    JPEG::DJpegMetrics metrics;
    EXPECT_TRUE(metrics.ReadJpegFile(path));
    EXPECT_EQ(metrics.WidthInBlocks(), 5);
}

TEST(DJpegMetrics, ReadsInParallelThreads) {
    // Each read has its own error state: failures in one thread do not disturb another.
    const std::string good = TempPath("parallel.jpg");
    testkit::WriteFile(good, ValidJpegBytes());
    const std::string bad = TempPath("parallel-bad.jpg");
    testkit::WriteFile(bad, std::vector<unsigned char>(300, 0x00));
    std::vector<int> failures(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                JPEG::DJpegMetrics metrics;
                const bool useGood = (i + t) % 2 == 0;
                if (metrics.ReadJpegFile(useGood ? good : bad) != useGood ||
                    metrics.WidthInBlocks() != (useGood ? 5 : 0))
                    ++failures[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(8, 0));
}

} // namespace
