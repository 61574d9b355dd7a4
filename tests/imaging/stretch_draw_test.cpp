// Nearest-neighbour stretching through the device-context seam: the pixel
// mapping, clipping, colour tables, row orders, DrawRegion's limits and ScaleTo.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "imaging/image.h"
#include "imaging/stretch_blt.h"
#include "picture_fixtures.h"
#include "testkit/picture_compare.h"

using namespace rastra;
using imaging_test::FillPattern;
using imaging_test::Pixel3;
using imaging_test::Rows;
using testkit::LinesFromTop;

namespace {

// A top-down BGR picture whose pixel (x, y) is (x, y, 100).
void Coordinates(GDIImage& image, int w, int h, int orientation = orTopDown) {
    image.Create(w, h, ifBGR, st8, orientation);
    for (int line = 0; line < h; ++line) {
        const int y = orientation == orTopDown ? line : h - 1 - line;
        for (int x = 0; x < w; ++x) {
            unsigned char* p = image.m_ppRows[y] + 3 * x;
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(line);
            p[2] = 100;
        }
    }
}

// Pixel (x, line) of a 3-byte picture, line counted from the top.
std::vector<unsigned char> At(const GDIImage& image, int x, int line) {
    const int y = image.m_nOrientation == orTopDown ? line : image.m_nHeight - 1 - line;
    return Pixel3(image, x, y);
}

// A picture filled with one byte value, padding included.
void Blank(GDIImage& image, int w, int h, int format = ifBGR, unsigned char value = 0xAA,
           int orientation = orTopDown) {
    image.Create(w, h, format, st8, orientation);
    for (int y = 0; y < h; ++y)
        std::fill(image.m_ppRows[y], image.m_ppRows[y] + image.m_nStride, value);
}

} // namespace

TEST(StretchMapping, SourcePixelUnderEachDestinationCentre) {
    struct Case {
        int dstSize, srcSize;
        std::vector<int> offsets;
    } cases[] = {
        {4, 4, {0, 1, 2, 3}}, {5, 2, {0, 0, 1, 1, 1}}, {4, 2, {0, 0, 1, 1}}, {2, 4, {1, 3}},
        {3, 9, {1, 4, 7}},    {1, 100, {50}},          {3, 1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int d = 0; d < c.dstSize; ++d)
            got.push_back(StretchSourceOffset(d, c.dstSize, c.srcSize));
        EXPECT_EQ(got, c.offsets) << c.dstSize << " from " << c.srcSize;
        const StretchAxis axis = MapStretchAxis(0, c.dstSize, 1000, 0, c.srcSize, 1000);
        EXPECT_EQ(axis.source, c.offsets);
    }
}

TEST(StretchMapping, NegativeSizesMirrorAndClippingMarksOutsidePixels) {
    // Destination -1..2 of a 3-wide extent: offset 0 is clipped away.
    StretchAxis axis = MapStretchAxis(-1, 4, 3, 0, 4, 4);
    EXPECT_EQ(axis.dstStart, 0);
    EXPECT_EQ(axis.source, (std::vector<int>{1, 2, 3}));
    // Source 2..5 of a 4-wide source: the last two are outside.
    axis = MapStretchAxis(0, 4, 10, 2, 4, 4);
    EXPECT_EQ(axis.source, (std::vector<int>{2, 3, -1, -1}));
    // A negative size covers its start and the pixels before it; one negative size
    // mirrors, two cancel.
    EXPECT_EQ(MapStretchAxis(0, 3, 10, 2, -3, 10).source, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(MapStretchAxis(2, -3, 10, 0, 3, 10).dstStart, 0);
    EXPECT_EQ(MapStretchAxis(2, -3, 10, 0, 3, 10).source, (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(MapStretchAxis(2, -3, 10, 2, -3, 10).source, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(MapStretchAxis(0, 3, 10, 0, -3, 10).source, (std::vector<int>{0, -1, -1}));
    EXPECT_TRUE(MapStretchAxis(0, 0, 10, 0, 3, 10).source.empty());
    EXPECT_TRUE(MapStretchAxis(20, 4, 10, 0, 3, 10).source.empty());
}

TEST(StretchDraw, EnlargementRepeatsAndReductionDropsWholePixels) {
    struct Case {
        int sw, sh, dw, dh;
    } cases[] = {{2, 1, 4, 2}, {3, 2, 7, 5}, {4, 4, 2, 2}, {9, 6, 3, 4}, {5, 5, 5, 5}};
    for (const Case& c : cases) {
        for (int srcOrientation : {orTopDown, orBottomUp}) {
            for (int dstOrientation : {orTopDown, orBottomUp}) {
                GDIImage source, target;
                Coordinates(source, c.sw, c.sh, srcOrientation);
                Blank(target, c.dw, c.dh, ifBGR, 0xAA, dstOrientation);
                EXPECT_NE(source.DrawWhole(target.m_hDC, 0, 0, c.dw, c.dh, SRCCOPY), 0);
                for (int y = 0; y < c.dh; ++y)
                    for (int x = 0; x < c.dw; ++x) {
                        const int sx = StretchSourceOffset(x, c.dw, c.sw);
                        const int sy = StretchSourceOffset(y, c.dh, c.sh);
                        ASSERT_EQ(At(target, x, y),
                                  (std::vector<unsigned char>{static_cast<unsigned char>(sx),
                                                              static_cast<unsigned char>(sy), 100}))
                            << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " at " << x
                            << "," << y;
                    }
            }
        }
    }
}

TEST(StretchDraw, ExamplesOfTheMapping) {
    GDIImage source, target;
    Coordinates(source, 2, 1);
    Blank(target, 4, 1);
    source.DrawWhole(target.m_hDC, 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(target, x, 0)[0], x / 2) << x;
    Coordinates(source, 4, 1);
    Blank(target, 2, 1);
    source.DrawWhole(target.m_hDC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(At(target, 0, 0)[0], 1);
    EXPECT_EQ(At(target, 1, 0)[0], 3);
}

TEST(StretchDraw, ClipsToTheDestinationAndTheSource) {
    GDIImage source, target;
    Coordinates(source, 4, 4);
    Blank(target, 3, 3);
    // Destination -2..1 across and down, one-to-one: only target (0..1, 0..1) is hit.
    EXPECT_NE(source.StretchDraw(target.m_hDC, -2, -2, 4, 4, 0, 0, 4, 4, SRCCOPY), 0);
    EXPECT_EQ(At(target, 0, 0), (std::vector<unsigned char>{2, 2, 100}));
    EXPECT_EQ(At(target, 1, 1), (std::vector<unsigned char>{3, 3, 100}));
    EXPECT_EQ(At(target, 2, 0), (std::vector<unsigned char>{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(At(target, 0, 2), (std::vector<unsigned char>{0xAA, 0xAA, 0xAA}));

    // A source rectangle reaching past the picture leaves those pixels undrawn.
    Blank(target, 3, 3);
    source.StretchDraw(target.m_hDC, 0, 0, 3, 3, 2, 2, 3, 3, SRCCOPY);
    EXPECT_EQ(At(target, 1, 1), (std::vector<unsigned char>{3, 3, 100}));
    EXPECT_EQ(At(target, 2, 1), (std::vector<unsigned char>{0xAA, 0xAA, 0xAA}));
    EXPECT_EQ(At(target, 1, 2), (std::vector<unsigned char>{0xAA, 0xAA, 0xAA}));

    // Far outside and absurd sizes draw nothing and do not fault.
    Blank(target, 3, 3);
    const auto before = Rows(target);
    source.StretchDraw(target.m_hDC, 1000000, 5, 4, 4, 0, 0, 4, 4, SRCCOPY);
    source.StretchDraw(target.m_hDC, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, 0,
                       INT32_MAX, 1, SRCCOPY);
    source.StretchDraw(target.m_hDC, 0, 0, 3, 3, 100, 100, 4, 4, SRCCOPY);
    EXPECT_EQ(Rows(target), before);
}

TEST(StretchDraw, MirroredSizes) {
    GDIImage source, target;
    Coordinates(source, 3, 1);
    Blank(target, 3, 1);
    source.StretchDraw(target.m_hDC, 2, 0, -3, 1, 0, 0, 3, 1, SRCCOPY);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(At(target, x, 0)[0], 2 - x) << x;
}

TEST(StretchDraw, OnlyCopyIsDrawnAndInvalidPicturesDrawNothing) {
    GDIImage source, target;
    Coordinates(source, 2, 2);
    Blank(target, 2, 2);
    const auto before = Rows(target);
    EXPECT_EQ(source.DrawWhole(target.m_hDC, 0, 0, 2, 2, 0x00EE0086), 0);
    EXPECT_EQ(source.DrawWhole(nullptr, 0, 0, 2, 2, SRCCOPY), 0);
    EXPECT_EQ(source.DrawWhole(target.m_hDC, 0, 0, 0, 2, SRCCOPY), 0);
    GDIImage invalid;
    invalid.Create(0, 1, ifBGR, st8, orTopDown);
    EXPECT_EQ(invalid.DrawWhole(target.m_hDC, 0, 0, 2, 2, SRCCOPY), 0);
    EXPECT_EQ(invalid.DrawRegion(target.m_hDC, 0, 0, 0, 0, 2, 2, 2, 2, SRCCOPY), 0);
    EXPECT_EQ(Rows(target), before);
    EXPECT_EQ(target.m_hDC->StretchBltMode(), COLORONCOLOR);
}

TEST(StretchDraw, GreySourcesGoThroughTheColourTable) {
    GDIImage grey, colour, greyTarget;
    grey.Create(3, 1, ifGray, st8, orTopDown);
    const unsigned char levels[] = {0, 77, 255};
    std::copy(levels, levels + 3, grey.m_ppRows[0]);
    Blank(colour, 3, 1);
    grey.DrawWhole(colour.m_hDC, 0, 0, 3, 1, SRCCOPY);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(At(colour, x, 0), std::vector<unsigned char>(3, levels[x])) << x;

    Blank(greyTarget, 3, 1, ifGray, 9);
    grey.DrawWhole(greyTarget.m_hDC, 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(Rows(greyTarget), Rows(grey));

    // Colour onto grey takes the nearest grey of the table.
    GDIImage bgr;
    bgr.Create(1, 1, ifBGR, st8, orTopDown);
    bgr.m_ppRows[0][0] = 40, bgr.m_ppRows[0][1] = 40, bgr.m_ppRows[0][2] = 43;
    bgr.DrawWhole(greyTarget.m_hDC, 0, 0, 1, 1, SRCCOPY);
    EXPECT_EQ(greyTarget.m_ppRows[0][0], 41);
}

TEST(StretchDraw, DrawingAPictureOntoItselfReadsTheOldPixels) {
    GDIImage image;
    Coordinates(image, 4, 1);
    image.StretchDraw(image.m_hDC, 3, 0, -4, 1, 0, 0, 4, 1, SRCCOPY);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(image, x, 0)[0], 3 - x) << x;
}

TEST(StretchDraw, TheDeviceContextShowsThePictureUprightInBothRowOrders) {
    GDIImage image, shownBefore, shownAfter;
    image.Create(4, 5, ifBGR, st8, orBottomUp);
    FillPattern(image, 13);
    Blank(shownBefore, 4, 5);
    Blank(shownAfter, 4, 5);
    image.DrawWhole(shownBefore.m_hDC, 0, 0, 4, 5, SRCCOPY);
    ASSERT_TRUE(image.ChangeOrientation(orTopDown));
    image.DrawWhole(shownAfter.m_hDC, 0, 0, 4, 5, SRCCOPY);
    EXPECT_EQ(Rows(shownAfter), Rows(shownBefore));
    EXPECT_EQ(LinesFromTop(shownAfter), LinesFromTop(image));
}

TEST(DrawRegion, LimitsKeepTheWholePictureIncludingTheLastColumnAndRow) {
    GDIImage source, target;
    Coordinates(source, 5, 4);
    struct Case {
        int left, top, right, bottom;
    } cases[] = {{0, 0, 5, 4}, {0, 0, 6, 9}, {-5, -5, 5, 4}, {-1, 0, 100, 100}};
    for (const Case& c : cases) {
        Blank(target, 5, 4);
        EXPECT_NE(
            source.DrawRegion(target.m_hDC, 0, 0, c.left, c.top, c.right, c.bottom, 5, 4, SRCCOPY),
            0);
        EXPECT_EQ(Rows(target), Rows(source)) << c.left << " " << c.top << " " << c.right;
    }
    // Left -5 starts at column 0: the visible part is stretched from there.
    Blank(target, 2, 1);
    source.DrawRegion(target.m_hDC, 0, 0, -5, 0, 2, 1, 2, 1, SRCCOPY);
    EXPECT_EQ(At(target, 0, 0)[0], 0);
    EXPECT_EQ(At(target, 1, 0)[0], 1);
    // A region in the middle, enlarged twice.
    Blank(target, 4, 2);
    source.DrawRegion(target.m_hDC, 0, 0, 3, 2, 5, 3, 4, 2, SRCCOPY);
    EXPECT_EQ(At(target, 0, 0), (std::vector<unsigned char>{3, 2, 100}));
    EXPECT_EQ(At(target, 3, 1), (std::vector<unsigned char>{4, 2, 100}));
}

TEST(ScaleTo, SizesTruncateWithAtLeastOnePixel) {
    struct Case {
        int w, h;
        double factor;
        int nw, nh;
    } cases[] = {{100, 100, 0.0001, 1, 1},  {10, 7, 0.5, 5, 3}, {3, 2, 2.0, 6, 4},
                 {5, 5, 1.0, 5, 5},         {9, 4, 0.34, 3, 1}, {4, 4, -2.0, 1, 1},
                 {4, 4, std::nan(""), 1, 1}};
    for (const Case& c : cases) {
        for (int orientation : {orTopDown, orBottomUp}) {
            GDIImage source, target;
            Coordinates(source, c.w, c.h, orientation);
            ASSERT_TRUE(source.ScaleTo(c.factor, target)) << c.factor;
            EXPECT_EQ(target.m_nWidth, c.nw) << c.factor;
            EXPECT_EQ(target.m_nHeight, c.nh) << c.factor;
            EXPECT_EQ(target.m_nFormat, ifBGR);
            EXPECT_EQ(target.m_nOrientation, orientation);
            for (int y = 0; y < c.nh; ++y)
                for (int x = 0; x < c.nw; ++x)
                    ASSERT_EQ(
                        At(target, x, y),
                        (std::vector<unsigned char>{
                            static_cast<unsigned char>(StretchSourceOffset(x, c.nw, c.w)),
                            static_cast<unsigned char>(StretchSourceOffset(y, c.nh, c.h)), 100}));
        }
    }
}

TEST(ScaleTo, RefusedTargetsAndScalingInPlace) {
    GDIImage source, target;
    Coordinates(source, 100, 100);
    EXPECT_FALSE(source.ScaleTo(1e6, target));
    EXPECT_FALSE(target.IsValid());
    EXPECT_FALSE(source.ScaleTo(std::numeric_limits<double>::infinity(), target));

    ASSERT_TRUE(source.ScaleTo(0.02, source));
    EXPECT_EQ(source.m_nWidth, 2);
    EXPECT_EQ(At(source, 1, 1), (std::vector<unsigned char>{75, 75, 100}));
}
