// The pixels rebuilt from a file's coefficients against libjpeg's jpeg_read_scanlines of the
// same file, byte for byte, whole and in bands; run a second time with libjpeg's SIMD off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imagefiles/jpeg_rebuild.h"
#include "imagefiles/rebuild_colour.h"
#include "imagefiles/rebuild_idct.h"
#include "imagefiles/rebuild_upsample.h"
#include "rebuild_fixtures.h"

namespace {

using rebuildfix::Bytes;
using rebuildfix::Layout;

struct Sampling {
    const char* name;
    int components;
    int factors[3][2];
};
const Sampling kSamplings[] = {
    {"4:4:4", 3, {{1, 1}, {1, 1}, {1, 1}}},
    {"4:2:2", 3, {{2, 1}, {1, 1}, {1, 1}}},
    {"4:2:0", 3, {{2, 2}, {1, 1}, {1, 1}}},
    {"4:4:0", 3, {{1, 2}, {1, 1}, {1, 1}}},
    {"grey", 1, {{1, 1}}},
    // Each chroma component its own way: 2:1 across only, 2:1 down only.
    {"2x2 1x2 2x1", 3, {{2, 2}, {1, 2}, {2, 1}}},
    // Repetition: 4:1 across, 4:1 down, 3:1 across.
    {"4x1 2x1 1x1", 3, {{4, 1}, {2, 1}, {1, 1}}},
    {"1x4 1x2 1x1", 3, {{1, 4}, {1, 2}, {1, 1}}},
    {"3x1 1x1 1x1", 3, {{3, 1}, {1, 1}, {1, 1}}},
};

Layout LayoutOf(const Sampling& sampling, int width, int height) {
    Layout layout;
    layout.width = width;
    layout.height = height;
    layout.components = sampling.components;
    for (int c = 0; c < sampling.components; ++c) {
        layout.sampling[c][0] = sampling.factors[c][0];
        layout.sampling[c][1] = sampling.factors[c][1];
    }
    return layout;
}

// The whole picture and bands of 1, 3, 7 and 13 lines (starting at odd rows) rebuilt from the
// file's coefficients must equal libjpeg's pixels; with mayRefuse, those the rebuild takes.
void ExpectSamePixels(const Bytes& file, bool mayRefuse = false) {
    ASSERT_FALSE(file.empty());
    int width = 0, height = 0;
    const Bytes expected = rebuildfix::DecodePixels(file, &width, &height);
    ASSERT_FALSE(expected.empty());
    const rebuildfix::Coefficients read(file);
    ASSERT_TRUE(read.Read());
    ASSERT_TRUE(read.Followed());
    ASSERT_TRUE(read.WithoutSmoothing());
    const Bytes whole = rebuildfix::Rebuild(read.Source(), 0, height);
    if (!whole.empty() || !mayRefuse) {
        ASSERT_EQ(whole.size(), expected.size());
        ASSERT_TRUE(whole == expected) << "whole picture";
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (const int band : {1, 3, 7, 13}) {
        for (int top = 0; top < height;) {
            const int end = std::min(height, top + (top == 0 ? 1 : band));
            const Bytes part = rebuildfix::Rebuild(read.Source(), top, end);
            if (part.empty() && mayRefuse) {
                top = end;
                continue;
            }
            ASSERT_TRUE(part.size() == stride * static_cast<std::size_t>(end - top) &&
                        std::equal(part.begin(), part.end(), expected.begin() + top * stride))
                << "band " << top << " .. " << end;
            top = end;
        }
    }
}

TEST(JpegRebuild, PicturesOfEverySamplingAndSize) {
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {17, 9}, {33, 31}, {61, 47}, {5, 70}};
    for (const Sampling& sampling : kSamplings) {
        for (const auto& size : sizes) {
            for (const bool progressive : {false, true}) {
                for (const int quality : {5, 50, 100}) {
                    SCOPED_TRACE(testing::Message()
                                 << sampling.name << " " << size[0] << "x" << size[1] << " q"
                                 << quality << (progressive ? " progressive" : ""));
                    ExpectSamePixels(rebuildfix::EncodePicture(LayoutOf(sampling, size[0], size[1]),
                                                               quality, progressive));
                }
            }
        }
    }
}

TEST(JpegRebuild, EveryQuality) {
    for (const Sampling& sampling : {kSamplings[0], kSamplings[2]})
        for (int quality = 5; quality <= 100; quality += 5) {
            SCOPED_TRACE(testing::Message() << sampling.name << " q" << quality);
            ExpectSamePixels(
                rebuildfix::EncodePicture(LayoutOf(sampling, 45, 37), quality, false, quality));
        }
}

// Arithmetic coding changes the entropy decoding only.
TEST(JpegRebuild, ArithmeticCodedFiles) {
    for (const Sampling& sampling : {kSamplings[2], kSamplings[4]}) {
        for (const bool progressive : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << sampling.name << (progressive ? " progressive" : ""));
            Layout layout = LayoutOf(sampling, 53, 41);
            layout.arithmetic = true;
            ExpectSamePixels(rebuildfix::EncodePicture(layout, 70, progressive));
        }
    }
}

std::vector<std::vector<std::uint16_t>> Tables(int components, std::uint16_t value) {
    return std::vector<std::vector<std::uint16_t>>(static_cast<std::size_t>(components),
                                                   std::vector<std::uint16_t>(64, value));
}

// DC-only blocks whose level lies just inside and just outside the range: level v is the
// value the row pass gives (v + 128 the sample before clamping).
TEST(JpegRebuild, BlocksAtTheEdgeOfTheRange) {
    struct Case {
        int dc; // with quantisation 1: v = (4 dc + 16) >> 5
        bool taken;
    };
    const Case cases[] = {
        {4091, true}, {4092, false}, {-4100, true}, {-4101, false}, {1000, true}, {-1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dc " << c.dc);
        const Layout layout = LayoutOf(kSamplings[4], 40, 16);
        const Bytes file = rebuildfix::EncodeCoefficients(
            layout, Tables(1, 1), [&](int, int column, int row, std::int16_t block[64]) {
                // The block in the middle of the second row; its neighbours lead up to it in
                // thirds, as the coding limits each step of DC.
                if (row == 1)
                    block[0] = static_cast<std::int16_t>(c.dc * (3 - std::abs(column - 2)) / 3);
            });
        ASSERT_FALSE(file.empty());
        const rebuildfix::Coefficients read(file);
        ASSERT_TRUE(read.Followed());
        const Bytes expected = rebuildfix::DecodePixels(file);
        ASSERT_EQ(expected.size(), 40u * 3 * 16);
        const Bytes whole = rebuildfix::Rebuild(read.Source(), 0, 16);
        EXPECT_EQ(!whole.empty(), c.taken);
        if (c.taken) {
            EXPECT_TRUE(whole == expected);
        }
        // The first block row does not hold the block, so its lines are rebuilt anyway.
        EXPECT_TRUE(rebuildfix::Rebuild(read.Source(), 0, 8) ==
                    Bytes(expected.begin(), expected.begin() + 40 * 3 * 8));
    }
}

// Random coefficients, many blocks far into clamping: the rebuild refuses nothing that is
// in range and matches libjpeg wherever it accepts.
TEST(JpegRebuild, RandomCoefficients) {
    struct Case {
        int spread;          // coefficients uniform in [-spread, spread]
        std::uint16_t quant; // every quantisation value
        bool mustTake;
    };
    const Case cases[] = {{3, 8, true}, {40, 2, true}, {200, 4, false}, {60, 40, false}};
    for (const Case& c : cases) {
        for (const Sampling& sampling : {kSamplings[2], kSamplings[5]}) {
            SCOPED_TRACE(testing::Message()
                         << sampling.name << " spread " << c.spread << " q" << c.quant);
            std::mt19937 random(static_cast<unsigned>(c.spread * 7 + c.quant));
            std::uniform_int_distribution<int> value(-c.spread, c.spread);
            const Bytes file =
                rebuildfix::EncodeCoefficients(LayoutOf(sampling, 41, 35), Tables(3, c.quant),
                                               [&](int, int, int, std::int16_t block[64]) {
                                                   for (int k = 0; k < 64; ++k)
                                                       block[k] =
                                                           static_cast<std::int16_t>(value(random));
                                               });
            if (c.mustTake)
                ExpectSamePixels(file);
            else
                ExpectSamePixels(file, true);
        }
    }
}

// Coefficients far beyond the range, in one block: every range holding it is refused,
// the lines beyond its MCU row are not.
TEST(JpegRebuild, HugeCoefficientsAreRefused) {
    const Layout layout = LayoutOf(kSamplings[2], 40, 48);
    const Bytes file = rebuildfix::EncodeCoefficients(
        layout, Tables(3, 255), [](int component, int column, int row, std::int16_t block[64]) {
            if (component == 0 && column == 2 && row == 3) {
                block[0] = 1000;
                block[9] = -900;
            }
        });
    ASSERT_FALSE(file.empty());
    const rebuildfix::Coefficients read(file);
    ASSERT_TRUE(read.Followed());
    EXPECT_TRUE(rebuildfix::Rebuild(read.Source(), 0, 48).empty());
    EXPECT_TRUE(rebuildfix::Rebuild(read.Source(), 20, 30).empty());
    const Bytes expected = rebuildfix::DecodePixels(file);
    const Bytes below = rebuildfix::Rebuild(read.Source(), 34, 48);
    EXPECT_TRUE(below.size() == 40 * 3 * 14 &&
                std::equal(below.begin(), below.end(), expected.begin() + 40 * 3 * 34));
}

TEST(JpegRebuild, BlocksWithoutAcTerms) {
    for (const Sampling& sampling : {kSamplings[0], kSamplings[2], kSamplings[4]}) {
        SCOPED_TRACE(sampling.name);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> dc(-120, 120);
        ExpectSamePixels(rebuildfix::EncodeCoefficients(
            LayoutOf(sampling, 37, 29), Tables(sampling.components, 8),
            [&](int, int, int, std::int16_t block[64]) {
                block[0] = static_cast<std::int16_t>(dc(random));
            }));
    }
}

// A file cut in the middle of its data: libjpeg fills the missing blocks with zeros in
// both reads. A progressive file cut short would be smoothed, so the rebuild leaves it.
TEST(JpegRebuild, TruncatedFiles) {
    for (const Sampling& sampling : {kSamplings[2], kSamplings[1], kSamplings[4]}) {
        SCOPED_TRACE(sampling.name);
        Bytes file = rebuildfix::EncodePicture(LayoutOf(sampling, 64, 80), 75, false);
        file.resize(file.size() * 3 / 5);
        ExpectSamePixels(file);
        Bytes progressive = rebuildfix::EncodePicture(LayoutOf(sampling, 64, 80), 75, true);
        progressive.resize(progressive.size() * 3 / 5);
        const rebuildfix::Coefficients read(progressive);
        EXPECT_TRUE(read.Read());
        EXPECT_FALSE(read.WithoutSmoothing());
    }
}

TEST(JpegRebuild, BandsOnSeveralThreadsAtOnce) {
    const Bytes file = rebuildfix::EncodePicture(LayoutOf(kSamplings[2], 301, 203), 60, false);
    const Bytes expected = rebuildfix::DecodePixels(file);
    const rebuildfix::Coefficients read(file);
    ASSERT_TRUE(read.Followed());
    const int bands[][2] = {{0, 37}, {37, 101}, {101, 102}, {102, 203}};
    Bytes parts[4];
    std::vector<std::thread> threads;
    for (int b = 0; b < 4; ++b)
        threads.emplace_back(
            [&, b] { parts[b] = rebuildfix::Rebuild(read.Source(), bands[b][0], bands[b][1]); });
    for (std::thread& thread : threads)
        thread.join();
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    EXPECT_TRUE(joined == expected);
}

TEST(JpegRebuild, LinesReadyFromMcuRows) {
    const rebuildfix::Coefficients read420(
        rebuildfix::EncodePicture(LayoutOf(kSamplings[2], 20, 50), 80, false));
    const rebuildfix::Coefficients read444(
        rebuildfix::EncodePicture(LayoutOf(kSamplings[0], 20, 50), 80, false));
    // 4:2:0: MCU rows of 16 lines, the last two waiting for the next row's chroma.
    EXPECT_EQ(rastra::RebuildLinesReady(read420.Source(), 0), 0);
    EXPECT_EQ(rastra::RebuildLinesReady(read420.Source(), 1), 14);
    EXPECT_EQ(rastra::RebuildLinesReady(read420.Source(), 3), 46);
    EXPECT_EQ(rastra::RebuildLinesReady(read420.Source(), 4), 50);
    EXPECT_EQ(rastra::RebuildLinesReady(read444.Source(), 2), 16);
    EXPECT_EQ(rastra::RebuildLinesReady(read444.Source(), 7), 50);
}

TEST(JpegRebuild, FilesNotFollowed) {
    // An RGB-coded file (no colour transform) and an unsupported sampling layout.
    const rebuildfix::Coefficients grey(
        rebuildfix::EncodePicture(LayoutOf(kSamplings[4], 8, 8), 80, false));
    EXPECT_TRUE(grey.Followed());
    rastra::RebuildSource source = grey.Source();
    source.component[0].sampledWidth = 9;
    EXPECT_FALSE(rastra::RebuildFollows(source));
    source = grey.Source();
    source.components = 2;
    EXPECT_FALSE(rastra::RebuildFollows(source));
    // Sampling factors that do not divide the largest: libjpeg does not decode the pixels.
    const Sampling odd{"3x1 2x1", 3, {{3, 1}, {2, 1}, {1, 1}}};
    const Bytes file = rebuildfix::EncodeCoefficients(LayoutOf(odd, 12, 8), Tables(3, 4),
                                                      [](int, int, int, std::int16_t*) {});
    const rebuildfix::Coefficients fractional(file);
    EXPECT_TRUE(fractional.Read());
    EXPECT_FALSE(fractional.Followed());
    EXPECT_TRUE(rebuildfix::DecodePixels(file).empty());
}

// The vector kernels against the portable ones on random data.
TEST(JpegRebuildKernels, VectorAndPortableAgree) {
    std::mt19937 random(11);
    for (const int spread : {2, 30, 300, 3000}) {
        std::uniform_int_distribution<int> value(-spread, spread);
        std::uniform_int_distribution<int> quant(1, 60);
        std::vector<std::int16_t> blocks(64 * 64);
        for (std::int16_t& v : blocks)
            v = static_cast<std::int16_t>(value(random));
        for (int b = 0; b < 64; b += 5)
            for (int k = 1; k < 64; ++k)
                blocks[static_cast<std::size_t>(b * 64 + k)] = 0;
        std::int16_t table[64];
        for (std::int16_t& q : table)
            q = static_cast<std::int16_t>(quant(random));
        const auto* rows = reinterpret_cast<const std::int16_t(*)[64]>(blocks.data());
        for (int b = 0; b < 64; ++b) {
            unsigned char a[8 * 8], p[8 * 8];
            const bool vector = rastra::rebuild::IdctRow(rows + b, 1, table, a, 8);
            const bool portable = rastra::rebuild::IdctRowPortable(rows + b, 1, table, p, 8);
            ASSERT_EQ(vector, portable) << "spread " << spread << " block " << b;
            if (vector) {
                ASSERT_TRUE(std::equal(a, a + 64, p));
            }
        }
    }
    std::uniform_int_distribution<int> byte(0, 255);
    for (const int width : {3, 16, 17, 45}) {
        std::vector<unsigned char> y(64), cb(64), cr(64);
        for (std::size_t i = 0; i < 64; ++i) {
            y[i] = static_cast<unsigned char>(byte(random));
            cb[i] = static_cast<unsigned char>(byte(random));
            cr[i] = static_cast<unsigned char>(byte(random));
        }
        std::vector<unsigned char> a(200), p(200);
        rastra::rebuild::YccToRgb(y.data(), cb.data(), cr.data(), width, a.data());
        rastra::rebuild::YccToRgbPortable(y.data(), cb.data(), cr.data(), width, p.data());
        EXPECT_TRUE(a == p) << width;
        for (const rastra::rebuild::Spread spread :
             {rastra::rebuild::kSpreadAcross, rastra::rebuild::kSpreadBothWays}) {
            // Sums of samples (across) or of 3 nearer + further samples (both ways).
            std::vector<std::int16_t> sums(static_cast<std::size_t>(width) + 2);
            for (std::int16_t& s : sums)
                s = static_cast<std::int16_t>(byte(random) * (spread.shift == 2 ? 1 : 4));
            std::vector<unsigned char> sa(200), sp(200);
            rastra::rebuild::SpreadRow(sums.data() + 1, width, spread, sa.data());
            rastra::rebuild::SpreadPortable(sums.data() + 1, width, spread, sp.data());
            EXPECT_TRUE(sa == sp) << width;
        }
    }
}

} // namespace
