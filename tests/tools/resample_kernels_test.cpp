#include "tools/resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "testkit/row_table_picture.h"

namespace {

using testkit::FillRandom;
using testkit::TestPicture;

// Source pictures whose pixel at column x carries x in its first two bytes (low,
// high) and the row in its third, so a target pixel tells where it came from.
TestPicture IndexedPicture(int w, int h) {
    TestPicture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.Set(x, y,
                  {static_cast<unsigned char>(x & 255), static_cast<unsigned char>(x >> 8),
                   static_cast<unsigned char>(y)});
    return p;
}

int SourceColumn(const TestPicture& p, int x, int y) {
    return p.Pixel(x, y)[0] | (p.Pixel(x, y)[1] << 8);
}

int SourceRow(const TestPicture& p, int x, int y) {
    return p.Pixel(x, y)[2];
}

// --- Nearest neighbour -------------------------------------------------------

// Plain oracle of the enlargement path: a target position shows the last source
// position whose block [trunc(s * scale), trunc(s * scale) + trunc(scale + 1)) covers it.
int LastCovering(int t, int sourceSide, double scale) {
    const int rep = static_cast<int>(scale + 1);
    int found = -1;
    for (int s = 0; s < sourceSide; ++s) {
        const int start = static_cast<int>(s * scale);
        if (start <= t && t < start + rep)
            found = s;
    }
    return found;
}

// Oracle of the reduction path: target position t shows (t * step) >> 16.
int Stepped(int t, int sourceSide, int targetSide) {
    const std::int64_t step = std::int64_t(sourceSide) * 65536 / targetSide;
    return static_cast<int>((t * step) >> 16);
}

TEST(ResampleNearest, SmallCasesFromBothPaths) {
    struct Case {
        int sw, sh, dw, dh;
        std::vector<int> columns; // source column of target row 0, left to right
        std::vector<int> rows;    // source row of target column 0, top to bottom
    };
    const Case cases[] = {
        {2, 2, 4, 4, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {3, 1, 4, 1, {0, 1, 2, 2}, {0}},
        {4, 4, 2, 2, {0, 2}, {0, 2}},
        // Wider but lower: the reduction path steps in both directions
        // (the enlargement blocks would give 0, 1, 1, 2, 2 across).
        {3, 4, 5, 2, {0, 0, 1, 1, 2}, {0, 2}},
        {1, 1, 3, 2, {0, 0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const TestPicture src = IndexedPicture(c.sw, c.sh);
        TestPicture dst(c.dw, c.dh, 3, 4);
        ResampleNearest(c.sw, c.sh, src.Rows(), c.dw, c.dh, dst.Rows(), 3);
        for (int x = 0; x < c.dw; ++x)
            EXPECT_EQ(SourceColumn(dst, x, 0), c.columns[x]) << c.sw << "->" << c.dw << " x " << x;
        for (int y = 0; y < c.dh; ++y)
            EXPECT_EQ(SourceRow(dst, 0, y), c.rows[y]) << c.sh << "->" << c.dh << " y " << y;
        EXPECT_TRUE(dst.GuardsIntact());
    }
}

TEST(ResampleNearest, MatchesPlainMappingsOverManySizes) {
    const int sides[] = {1, 2, 3, 5, 7, 8, 13, 40};
    for (int sw : sides)
        for (int sh : sides)
            for (int dw : sides)
                for (int dh : {1, 3, 9, 40}) {
                    if (sw == dw && sh == dh)
                        continue;
                    const TestPicture src = IndexedPicture(sw, sh);
                    TestPicture dst(dw, dh, 3, 3);
                    ResampleNearest(sw, sh, src.Rows(), dw, dh, dst.Rows(), 3);
                    const double sx = double(dw) / sw, sy = double(dh) / sh;
                    const bool reduce = sx < 1 || sy < 1;
                    for (int y = 0; y < dh; ++y)
                        for (int x = 0; x < dw; ++x) {
                            const int wantX = reduce ? Stepped(x, sw, dw) : LastCovering(x, sw, sx);
                            const int wantY = reduce ? Stepped(y, sh, dh) : LastCovering(y, sh, sy);
                            ASSERT_EQ(SourceColumn(dst, x, y), wantX)
                                << sw << "x" << sh << "->" << dw << "x" << dh << " at " << x;
                            ASSERT_EQ(SourceRow(dst, x, y), wantY)
                                << sw << "x" << sh << "->" << dw << "x" << dh << " at " << y;
                        }
                    ASSERT_TRUE(dst.GuardsIntact());
                }
}

TEST(ResampleNearest, LargeFactors) {
    // 2 x 1 -> 1000 x 3: blocks of 501 starting at 0 and 500.
    const TestPicture two = IndexedPicture(2, 1);
    TestPicture wide(1000, 3);
    ResampleNearest(2, 1, two.Rows(), 1000, 3, wide.Rows(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 1000; ++x)
            ASSERT_EQ(SourceColumn(wide, x, y), x < 500 ? 0 : 1) << x;
    // 1000 x 2 -> 3 x 1: columns 0, 333, 666.
    const TestPicture long_ = IndexedPicture(1000, 2);
    TestPicture narrow(3, 1);
    ResampleNearest(1000, 2, long_.Rows(), 3, 1, narrow.Rows(), 3);
    EXPECT_EQ(SourceColumn(narrow, 0, 0), 0);
    EXPECT_EQ(SourceColumn(narrow, 1, 0), 333);
    EXPECT_EQ(SourceColumn(narrow, 2, 0), 666);
}

TEST(ResampleNearest, WritesNothingForEqualSizesOrEmptyPictures) {
    const TestPicture src = IndexedPicture(3, 2);
    struct Case {
        int sw, sh, dw, dh;
    };
    for (const Case& c : {Case{3, 2, 3, 2}, Case{3, 2, 0, 2}, Case{3, 2, 3, -1}, Case{0, 2, 3, 1},
                          Case{3, 0, 2, 2}}) {
        TestPicture dst(3, 2, 3, 0, 99);
        ResampleNearest(c.sw, c.sh, src.Rows(), c.dw, c.dh, dst.Rows(), 3);
        EXPECT_TRUE(dst.SamePixels(TestPicture(3, 2, 3, 0, 99)));
    }
}

// --- Bilinear ----------------------------------------------------------------

TEST(ResampleBilinear, RampsAndCorners) {
    struct Case {
        int sw, sh, dw, dh;
        std::vector<unsigned char> source; // first channel, row-major
        std::vector<unsigned char> want;   // first channel, row-major
    };
    const Case cases[] = {
        {2, 1, 4, 1, {0, 255}, {0, 63, 127, 191}},
        {1, 2, 1, 4, {0, 255}, {0, 63, 127, 191}},
        {1, 1, 3, 2, {42}, {42, 42, 42, 42, 42, 42}},
        // 2 x 2 -> 4 x 4 with 0/255 checkers: at (1, 1) the weights are
        // 18432, 6144, 6144, 2048, giving (255 * 12288) >> 15 = 95.
        {2,
         2,
         4,
         4,
         {0, 255, 255, 0},
         {0, 63, 127, 191, 63, 95, 127, 159, 127, 127, 127, 127, 191, 159, 127, 95}},
        // Reduction 5 x 1 -> 2 x 1: step 65536, the second pixel is source 2 exactly.
        {5, 1, 2, 1, {10, 20, 30, 40, 50}, {10, 30}},
    };
    for (const Case& c : cases) {
        TestPicture src(c.sw, c.sh);
        for (int i = 0; i < c.sw * c.sh; ++i)
            src.Set(i % c.sw, i / c.sw, {c.source[i], c.source[i], 255});
        TestPicture dst(c.dw, c.dh, 3, 5);
        ResampleBilinear(c.sw, c.sh, src.Rows(), c.dw, c.dh, dst.Rows(), 3);
        for (int i = 0; i < c.dw * c.dh; ++i) {
            const unsigned char* p = dst.Pixel(i % c.dw, i / c.dw);
            EXPECT_EQ(p[0], c.want[i]) << c.sw << "x" << c.sh << " at " << i;
            EXPECT_EQ(p[1], c.want[i]);
            EXPECT_EQ(p[2], 255) << "flat channel stays exact";
        }
        EXPECT_TRUE(dst.GuardsIntact());
    }
}

TEST(ResampleBilinear, LargeFactorsStayInsideAndKeepFlatValues) {
    // Enlargement by 500: white stays white (weights add up to exactly 32768).
    TestPicture white(2, 2, 3, 0, 255);
    TestPicture big(1000, 997);
    ResampleBilinear(2, 2, white.Rows(), 1000, 997, big.Rows(), 3);
    EXPECT_TRUE(big.SamePixels(TestPicture(1000, 997, 3, 0, 255)));
    // Reduction 1000 x 1 -> 2 x 1: the second pixel sits halfway between 499 and 500.
    const TestPicture line = IndexedPicture(1000, 1);
    TestPicture two(2, 1);
    ResampleBilinear(1000, 1, line.Rows(), 2, 1, two.Rows(), 3);
    EXPECT_EQ(two.Pixel(0, 0)[0], 0);
    EXPECT_EQ(two.Pixel(1, 0)[0], (243 + 244) / 2); // 499 & 255, 500 & 255
}

// --- Bicubic -----------------------------------------------------------------

constexpr unsigned char kOn = 255, kOff = 0;

// Plain oracle: weights from the spline formula, taps read with the column and
// row clamped to the picture (what the edge buffers hold), no buffers.
double Cube(double u) {
    return u >= 0 ? u * u * u : 0.0;
}
double K(double t) {
    return 0.1666666666667 * (Cube(t + 2) - 4 * Cube(t + 1) + 6 * Cube(t) - 4 * Cube(t - 1));
}
TestPicture ReferenceBicubic(const TestPicture& src, int dw, int dh) {
    TestPicture out(dw, dh);
    for (int y = 0; y < dh; ++y) {
        const double fy = double(y) * src.height / dh;
        const int iy = static_cast<int>(fy);
        for (int x = 0; x < dw; ++x) {
            const double fx = double(x) * src.width / dw;
            const int ix = static_cast<int>(fx);
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (int m = -1; m <= 2; ++m) {
                    const int sy = std::clamp(iy + m, 0, src.height - 1);
                    double inner = 0;
                    for (int n = -1; n <= 2; ++n) {
                        const int sx = std::clamp(ix + n, 0, src.width - 1);
                        inner += K(n - (fx - ix)) * src.Pixel(sx, sy)[c];
                    }
                    v += K(m - (fy - iy)) * inner;
                }
                out.Pixel(x, y)[c] = v > 255 ? 255 : v < 0 ? 0 : static_cast<unsigned char>(v);
            }
        }
    }
    return out;
}

TEST(ResampleBicubic, FlatPicturesKeepTheirExactValue) {
    struct Size {
        int sw, sh, dw, dh;
    };
    for (const Size& s : {Size{2, 2, 7, 5}, Size{9, 6, 4, 3}, Size{5, 5, 5, 5}, Size{3, 8, 31, 2}})
        for (int value = 0; value < 256; ++value) {
            const auto v = static_cast<unsigned char>(value);
            TestPicture src(s.sw, s.sh, 3, 0, v);
            TestPicture dst(s.dw, s.dh);
            ResampleBicubic(s.sw, s.sh, src.Rows(), s.dw, s.dh, dst.Rows());
            ASSERT_TRUE(dst.SamePixels(TestPicture(s.dw, s.dh, 3, 0, v)))
                << value << " " << s.sw << "x" << s.sh << "->" << s.dw << "x" << s.dh;
        }
}

TEST(ResampleBicubic, SmoothsEvenWhereSamplesCoincide) {
    // Same size: weights 1/6, 4/6, 1/6 (times 6C) around a single bright column.
    TestPicture src(5, 2);
    for (int y = 0; y < 2; ++y)
        src.Set(2, y, {255, 255, 255});
    TestPicture dst(5, 2);
    ResampleBicubic(5, 2, src.Rows(), 5, 2, dst.Rows());
    const unsigned char want[5] = {0, 42, 170, 42, 0};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst.Pixel(x, y)[0], want[x]) << x << "," << y;
}

TEST(ResampleBicubic, EdgePicturesMatchThePlainReference) {
    struct Case {
        int sw, sh, dw, dh;
    };
    const Case cases[] = {{4, 4, 9, 9},   {6, 3, 17, 11}, {8, 8, 3, 3},    {2, 2, 64, 48},
                          {40, 30, 7, 5}, {5, 7, 5, 7},   {3, 2, 1, 1},    {7, 2, 1000, 3},
                          {2, 9, 2, 900}, {300, 2, 3, 2}, {11, 13, 12, 14}};
    for (const Case& c : cases)
        for (int pattern = 0; pattern < 3; ++pattern) {
            TestPicture src(c.sw, c.sh);
            if (pattern == 2) {
                FillRandom(src, 1234u + c.sw * 31u + c.sh);
            } else {
                // A vertical step edge and a bright last column and bottom row.
                for (int y = 0; y < c.sh; ++y)
                    for (int x = 0; x < c.sw; ++x) {
                        const bool bright =
                            pattern == 0 ? x >= c.sw / 2 : x == c.sw - 1 || y == c.sh - 1;
                        src.Set(x, y, {bright ? kOn : kOff, bright ? kOff : kOn, 128});
                    }
            }
            TestPicture dst(c.dw, c.dh, 3, 6);
            ResampleBicubic(c.sw, c.sh, src.Rows(), c.dw, c.dh, dst.Rows());
            EXPECT_TRUE(dst.SamePixels(ReferenceBicubic(src, c.dw, c.dh)))
                << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " pattern " << pattern;
            EXPECT_TRUE(dst.GuardsIntact());
        }
}

TEST(ResampleBicubic, SourcesOnePixelWideOrHighWriteNothing) {
    struct Size {
        int sw, sh;
    };
    for (const Size& s : {Size{1, 1}, Size{1, 5}, Size{5, 1}}) {
        TestPicture src(s.sw, s.sh, 3, 0, 200);
        TestPicture dst(4, 4, 3, 0, 17);
        ResampleBicubic(s.sw, s.sh, src.Rows(), 4, 4, dst.Rows());
        EXPECT_TRUE(dst.SamePixels(TestPicture(4, 4, 3, 0, 17))) << s.sw << "x" << s.sh;
    }
}

} // namespace
