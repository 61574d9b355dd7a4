// Outline drawing: colour order per format, the bottom-up y rule, GDI's end-point
// and frame conventions, and clipping.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/draw_surface.h"
#include "picture_fixtures.h"

using namespace rastra;
using imaging_test::Mask;
using imaging_test::Pixel3;
using imaging_test::Rows;

namespace {

const std::vector<unsigned char> kRedInBgr{0, 0, 255};

void Clear(GDIImage& image, int w, int h, int format = ifBGR, int orientation = orTopDown) {
    image.Create(w, h, format, st8, orientation);
    for (int y = 0; y < h; ++y)
        std::fill(image.m_ppRows[y], image.m_ppRows[y] + image.m_nStride, 0x11);
}

std::unique_ptr<DrawSurface> SurfaceOf(GDIImage& image) {
    return std::unique_ptr<DrawSurface>(image.CreateSurface());
}

} // namespace

TEST(DrawSurface, OnlyGdiImagesHaveSurfaces) {
    SimpleImage simple;
    EXPECT_EQ(simple.CreateSurface(), nullptr);
    GDIImage gdi;
    const auto surface = SurfaceOf(gdi);
    ASSERT_NE(dynamic_cast<GDISurface*>(surface.get()), nullptr);
    EXPECT_EQ(static_cast<GDISurface*>(surface.get())->m_pTarget, &gdi);
}

TEST(DrawSurface, LineStoresTheColourInThePicturesByteOrder) {
    struct Case {
        int format;
        std::uint32_t colour;
        std::vector<unsigned char> stored;
    } cases[] = {
        {ifBGR, 0x0000FF, {0, 0, 255}},        {ifRGB, 0x0000FF, {255, 0, 0}},
        {ifBGR, 0x123456, {0x12, 0x34, 0x56}}, {ifRGB, 0x123456, {0x56, 0x34, 0x12}},
        {ifBGR, 0xFF0000FF, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        GDIImage image;
        Clear(image, 5, 2, c.format);
        SurfaceOf(image)->Line(0, 0, 3, 0, c.colour);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Pixel3(image, x, 0), c.stored) << c.format << " " << x;
        EXPECT_EQ(Pixel3(image, 3, 0), std::vector<unsigned char>(3, 0x11));
        EXPECT_EQ(Pixel3(image, 0, 1), std::vector<unsigned char>(3, 0x11));
    }
}

TEST(DrawSurface, GreyPicturesTakeTheLevelFromTheRedBits) {
    GDIImage image;
    Clear(image, 4, 1, ifGray);
    SurfaceOf(image)->Line(0, 0, 2, 0, 0x00FF80u);
    EXPECT_EQ(image.m_ppRows[0][0], 0x80);
    EXPECT_EQ(image.m_ppRows[0][1], 0x80);
    EXPECT_EQ(image.m_ppRows[0][2], 0x11);
}

TEST(DrawSurface, BottomUpPicturesMapYToHeightMinusY) {
    GDIImage image;
    Clear(image, 4, 10, ifBGR, orBottomUp);
    SurfaceOf(image)->Line(0, 3, 2, 3, 255);
    // Device row 7 of a bottom-up picture of height 10 is row-table row 2.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(Pixel3(image, 0, y) == kRedInBgr, y == 2) << y;

    Clear(image, 6, 10, ifBGR, orBottomUp);
    SurfaceOf(image)->Frame(1, 2, 4, 5, 255);
    // Top 2 and bottom 5 become 5 and 8: device rows 5..7, row-table rows 4..2.
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(Pixel3(image, 1, y) == kRedInBgr, y >= 2 && y <= 4) << y;
}

TEST(DrawSurface, LinesLeaveOutTheirEndPoint) {
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::string> mask;
    } cases[] = {
        {0, 0, 4, 0, {"####.", ".....", ".....", "....."}},
        {4, 3, 0, 3, {".....", ".....", ".....", ".####"}},
        {1, 0, 1, 3, {".#...", ".#...", ".#...", "....."}},
        {0, 0, 3, 3, {"#....", ".#...", "..#..", "....."}},
        {0, 0, 4, 2, {"##...", "..##.", ".....", "....."}},
        {2, 2, 2, 2, {".....", ".....", ".....", "....."}},
        // Clipped at every side; the part inside is still the same line.
        {-2, -2, 9, 9, {"#....", ".#...", "..#..", "...#."}},
    };
    for (const Case& c : cases) {
        GDIImage image;
        Clear(image, 5, 4);
        SurfaceOf(image)->Line(c.x1, c.y1, c.x2, c.y2, 255);
        EXPECT_EQ(Mask(image, kRedInBgr), c.mask)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

TEST(DrawSurface, FramesLeaveOutTheRightColumnAndBottomRow) {
    struct Case {
        int left, top, right, bottom;
        std::vector<std::string> mask;
    } cases[] = {
        {1, 1, 5, 4, {"......", ".####.", ".#..#.", ".####.", "......"}},
        {0, 0, 2, 2, {"##....", "##....", "......", "......", "......"}},
        {2, 1, 3, 4, {"......", "..#...", "..#...", "..#...", "......"}},
        {3, 3, 3, 5, {"......", "......", "......", "......", "......"}},
        {4, 2, 1, 4, {"......", "......", "......", "......", "......"}},
        {-1, -1, 9, 9, {"......", "......", "......", "......", "......"}},
        {-1, 3, 9, 9, {"......", "......", "......", "######", "......"}},
    };
    for (const Case& c : cases) {
        GDIImage image;
        Clear(image, 6, 5);
        SurfaceOf(image)->Frame(c.left, c.top, c.right, c.bottom, ColorTriple{255, 0, 0});
        EXPECT_EQ(Mask(image, kRedInBgr), c.mask)
            << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    }
}

TEST(DrawSurface, CirclesAreOnePixelOutlines) {
    GDIImage image;
    Clear(image, 7, 7);
    SurfaceOf(image)->Circle(3, 3, 2, 255);
    EXPECT_EQ(Mask(image, kRedInBgr), (std::vector<std::string>{
                                          ".......",
                                          "..###..",
                                          ".#...#.",
                                          ".#...#.",
                                          ".#...#.",
                                          "..###..",
                                          ".......",
                                      }));
    Clear(image, 7, 7);
    SurfaceOf(image)->Circle(0, 0, 3, ColorTriple{255, 0, 0});
    EXPECT_EQ(Mask(image, kRedInBgr), (std::vector<std::string>{
                                          "...#...",
                                          "...#...",
                                          "..#....",
                                          "##.....",
                                          ".......",
                                          ".......",
                                          ".......",
                                      }));
    Clear(image, 7, 7);
    const auto before = Rows(image);
    SurfaceOf(image)->Circle(3, 3, 0, 255);
    SurfaceOf(image)->Circle(3, 3, -4, 255);
    EXPECT_EQ(Rows(image), before);
}

TEST(DrawSurface, PolylineLeavesOutOnlyItsFinalPointAndTraceDrawsTheSame) {
    const Point points[] = {{0, 0}, {3, 0}, {3, 3}, {1, 3}};
    GDIImage polyline, trace;
    Clear(polyline, 5, 5);
    Clear(trace, 5, 5);
    SurfaceOf(polyline)->Polyline(points, 4, 255);
    SurfaceOf(trace)->Trace(points, 4, 255);
    EXPECT_EQ(Mask(polyline, kRedInBgr), (std::vector<std::string>{
                                             "####.",
                                             "...#.",
                                             "...#.",
                                             "..##.",
                                             ".....",
                                         }));
    EXPECT_EQ(Rows(trace), Rows(polyline));

    // The y rule applies to every point; the caller's points are not changed.
    GDIImage bottomUp;
    Clear(bottomUp, 5, 5, ifBGR, orBottomUp);
    SurfaceOf(bottomUp)->Polyline(points, 4, 255);
    EXPECT_EQ(points[2].y, 3);
    EXPECT_EQ(Mask(bottomUp, kRedInBgr), (std::vector<std::string>{
                                             ".....",
                                             ".....",
                                             "..##.",
                                             "...#.",
                                             "...#.",
                                         }));

    // Fewer than two points draw nothing.
    Clear(polyline, 5, 5);
    const auto before = Rows(polyline);
    SurfaceOf(polyline)->Polyline(points, 1, 255);
    SurfaceOf(polyline)->Polyline(nullptr, 4, 255);
    EXPECT_EQ(Rows(polyline), before);
}

TEST(DrawSurface, TriplesPackRedLowest) {
    EXPECT_EQ(PackColour(ColorTriple{0x12, 0x34, 0x56}), 0x563412u);
    GDIImage packed, triple;
    Clear(packed, 4, 4);
    Clear(triple, 4, 4);
    SurfaceOf(packed)->Line(0, 0, 3, 2, 0x563412u);
    SurfaceOf(triple)->Line(0, 0, 3, 2, ColorTriple{0x12, 0x34, 0x56});
    EXPECT_EQ(Rows(triple), Rows(packed));
    EXPECT_EQ(Pixel3(triple, 0, 0), (std::vector<unsigned char>{0x56, 0x34, 0x12}));
}

TEST(DrawSurface, InvalidTargetsDrawNothing) {
    GDIImage image;
    image.Create(0, 0, ifBGR, st8, orTopDown);
    GDISurface surface(&image);
    surface.Line(0, 0, 3, 3, 255);
    surface.Frame(0, 0, 3, 3, 255);
    surface.Circle(1, 1, 1, 255);
    GDISurface none(nullptr);
    none.Line(0, 0, 3, 3, 255);
    EXPECT_FALSE(image.IsValid());
}
