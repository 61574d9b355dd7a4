#include "engine/flat_block_blur.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/file_coefficients.h"
#include "engine/flat_block_quotient.h"
#include "imaging/image.h"
#include "reference/plain_flat_block_blur.h"
#include "wide_lanes_choice.h"

namespace {

using JPEG::ComponentCoefficients;
using JPEG::FileCoefficients;

std::unique_ptr<rastra::SimpleImage> Picture(int width, int height, int format) {
    auto picture = std::make_unique<rastra::SimpleImage>();
    picture->Create(width, height, format, rastra::st8, rastra::orTopDown);
    return picture;
}

std::vector<unsigned char> Bytes(const rastra::Image& picture) {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < picture.m_nHeight; ++y)
        bytes.insert(bytes.end(), picture.LineFromTop(y),
                     picture.LineFromTop(y) + 3 * picture.m_nWidth);
    return bytes;
}

// A component over the picture with `group` pixels a sample each way; flat(bx, by) says
// which blocks hold no AC coefficient (the others hold one at `ac`).
template <typename Flat>
ComponentCoefficients Component(int width, int height, int xGroup, int yGroup, Flat flat,
                                int ac = 5) {
    ComponentCoefficients c;
    c.XGroup = xGroup;
    c.YGroup = yGroup;
    c.WidthInBlocks = ((width + xGroup - 1) / xGroup + 7) / 8;
    c.HeightInBlocks = ((height + yGroup - 1) / yGroup + 7) / 8;
    for (int k = 0; k < 64; ++k)
        c.Quantisation[k] = 10;
    for (int by = 0; by < c.HeightInBlocks; ++by)
        for (int bx = 0; bx < c.WidthInBlocks; ++bx) {
            std::int16_t block[64] = {};
            block[0] = static_cast<std::int16_t>(bx - by);
            if (!flat(bx, by))
                block[ac] = -1;
            c.Append(block);
        }
    return c;
}

// A grey row with a step from 100 to 109 in one flat block, radius 1: each pixel takes the
// mean of the nine places of its square, rounded, those above and below the row (beyond the
// picture) counting as the pixel itself.
TEST(FlatBlockBlur, AFlatPixelTakesTheRoundedMeanOfItsSquare) {
    auto picture = Picture(8, 1, rastra::ifRGB);
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c)
            picture->LineFromTop(0)[3 * x + c] = static_cast<unsigned char>(x < 4 ? 100 : 109);
    FileCoefficients file;
    ASSERT_TRUE(file.Set(8, 1, {Component(8, 1, 1, 1, [](int, int) { return true; })}));
    ASSERT_TRUE(JPEG::BlurFlatBlocks(*picture, file, 1, 1));
    // At 3: (6 x 100 + 100 + 100 + 109) / 9 = 101.4; at 4: (6 x 109 + 100 + 109 + 109) / 9
    // = 108.4.
    const int expected[8] = {100, 100, 100, 101, 108, 109, 109, 109};
    for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(expected[x], picture->LineFromTop(0)[3 * x + c]) << x;
}

// A flat block beside one that holds an AC coefficient: in the flat pixels' means the other
// block's pixels count as the flat pixel itself, and those pixels stay as they are.
TEST(FlatBlockBlur, OnlyFlatBlocksAreReadAndWritten) {
    auto picture = Picture(16, 8, rastra::ifBGR);
    auto value = [](int x, int c) { return x < 8 ? 100 + 2 * x + c : 200 + x; };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                picture->LineFromTop(y)[3 * x + c] = static_cast<unsigned char>(value(x, c));
    const std::vector<unsigned char> before = Bytes(*picture);
    FileCoefficients file;
    ASSERT_TRUE(file.Set(16, 8, {Component(16, 8, 1, 1, [](int bx, int) { return bx == 0; })}));
    ASSERT_TRUE(JPEG::BlurFlatBlocks(*picture, file, 2, 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c) {
                int expected = value(x, c);
                if (x < 8) {
                    // The flat places of the 5 x 5 square: rows y - 2 .. y + 2 and columns
                    // x - 2 .. x + 2 inside the flat block; the other places count as the
                    // pixel itself.
                    const int rows = std::min(7, y + 2) - std::max(0, y - 2) + 1;
                    const int first = std::max(0, x - 2), last = std::min(7, x + 2);
                    int sum = 0;
                    for (int u = first; u <= last; ++u)
                        sum += rows * value(u, c);
                    const int n = rows * (last - first + 1);
                    expected = (value(x, c) * (25 - n) + sum + 12) / 25;
                }
                ASSERT_EQ(expected, picture->LineFromTop(y)[3 * x + c]) << x << "," << y;
            }
    EXPECT_NE(before, Bytes(*picture));
}

// Which blocks hold no AC coefficient: about two in three at random (the first always), all,
// none, or those on the picture's border alone.
enum class FlatBlocks { Random, All, None, Border };

// Against the plain sums: sizes that are and are not multiples of the block, a luma of one
// pixel a sample and of two (its blocks 16 wide), radii from one to beyond the picture (the
// largest the 16-bit lanes take, 80, and beyond it), either byte order and row order,
// rectangles anywhere, one thread or several, with and without the AVX2 kernel; outside a
// rectangle nothing changes.
TEST(FlatBlockBlur, SameBytesAsThePlainSums) {
    struct Case {
        int width, height, xGroup, yGroup;
        FlatBlocks flat;
    };
    // The tall one is cut into several parts of rows; the wide one has long runs of flat
    // blocks and gaps between them narrower and wider than the square.
    const Case cases[] = {{37, 29, 1, 1, FlatBlocks::Random},  {64, 40, 1, 1, FlatBlocks::Random},
                          {5, 3, 1, 1, FlatBlocks::Random},    {50, 33, 2, 1, FlatBlocks::Random},
                          {41, 27, 2, 2, FlatBlocks::Random},  {30, 203, 1, 1, FlatBlocks::Random},
                          {181, 11, 1, 1, FlatBlocks::Random}, {45, 38, 1, 1, FlatBlocks::All},
                          {45, 38, 1, 1, FlatBlocks::None},    {44, 37, 2, 1, FlatBlocks::Border}};
    struct Layout {
        int format, orientation;
    };
    const Layout layouts[] = {{rastra::ifRGB, rastra::orTopDown},
                              {rastra::ifBGR, rastra::orBottomUp}};
    struct Rect {
        int x0, y0, x1, y1;
    };
    std::mt19937 random(5);
    std::uniform_int_distribution<int> pixel(0, 255), coin(0, 2);
    for (const Case& c : cases)
        for (int radius : {1, 3, 8, 80, 100})
            for (const Layout& layout : layouts) {
                auto picture = [&] {
                    auto p = std::make_unique<rastra::SimpleImage>();
                    p->Create(c.width, c.height, layout.format, rastra::st8, layout.orientation);
                    return p;
                };
                auto source = picture();
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < 3 * c.width; ++x)
                        source->LineFromTop(y)[x] = static_cast<unsigned char>(pixel(random));
                std::vector<int> flags;
                for (int i = 0; i < 64; ++i)
                    flags.push_back(i == 0 || coin(random) != 0);
                const ComponentCoefficients luma =
                    Component(c.width, c.height, c.xGroup, c.yGroup, [&](int bx, int by) {
                        const int across = ((c.width + c.xGroup - 1) / c.xGroup + 7) / 8,
                                  down = ((c.height + c.yGroup - 1) / c.yGroup + 7) / 8;
                        switch (c.flat) {
                        case FlatBlocks::All:
                            return true;
                        case FlatBlocks::None:
                            return false;
                        case FlatBlocks::Border:
                            return bx == 0 || by == 0 || bx == across - 1 || by == down - 1;
                        default:
                            return flags[(bx + 5 * by) % 64] != 0;
                        }
                    });
                FileCoefficients file;
                ASSERT_TRUE(file.Set(c.width, c.height, {luma}));
                const std::vector<unsigned char> before = Bytes(*source);
                const Rect rects[] = {{0, 0, c.width - 1, c.height - 1},
                                      {c.width / 3, c.height / 4, c.width / 2, c.height - 2},
                                      {-5, 2, 3, 1000},
                                      {c.width - 4, c.height - 3, c.width + 10, c.height + 10}};
                for (const Rect& r : rects) {
                    auto plain = picture();
                    for (int y = 0; y < c.height; ++y)
                        std::copy_n(source->LineFromTop(y), 3 * c.width, plain->LineFromTop(y));
                    ASSERT_TRUE(reference::PlainBlurFlatBlocksRect(*plain, file, radius, r.x0, r.y0,
                                                                   r.x1, r.y1));
                    for (int threads : {1, 2, 7})
                        for (bool wide : {true, false}) {
                            const enginetest::WideLanesChoice choice(wide);
                            auto fast = picture();
                            for (int y = 0; y < c.height; ++y)
                                std::copy_n(source->LineFromTop(y), 3 * c.width,
                                            fast->LineFromTop(y));
                            ASSERT_TRUE(JPEG::BlurFlatBlocksRect(*fast, file, radius, r.x0, r.y0,
                                                                 r.x1, r.y1, threads));
                            ASSERT_EQ(Bytes(*plain), Bytes(*fast))
                                << c.width << "x" << c.height << " group " << c.xGroup << "x"
                                << c.yGroup << " radius " << radius << " rectangle " << r.x0 << ","
                                << r.y0 << " " << r.x1 << "," << r.y1 << ", " << threads
                                << " threads" << (wide ? "" : ", 128-bit lanes");
                        }
                    if (r.x0 == 0 && radius == 3) {
                        EXPECT_EQ(c.flat == FlatBlocks::None, before == Bytes(*plain))
                            << c.width << "x" << c.height;
                    }
                }
            }
}

// Every quotient the smoothing's divisions meet, eight lanes and one value at a time, for
// every square size the 16-bit lanes take: the numerators q x window + t below 256 x window.
TEST(FlatBlockBlur, TheQuotientsAreExactForEverySquare) {
    using JPEG::flatblur::I32x8;
    for (int side = 1; side * side <= JPEG::flatblur::kLargestDivisor; side += 2) {
        const int window = side * side;
        const JPEG::flatblur::Divisor divisor(window);
        I32x8 wrong = {};
        for (int q = 0; q < 256; ++q)
            for (int t = 0; t < window; t += 8) {
                I32x8 n;
                for (int i = 0; i < 8; ++i)
                    n[i] = q * window + std::min(t + i, window - 1);
                I32x8 quotient;
                JPEG::flatblur::Quotient(n, divisor, quotient);
                wrong |= quotient != q;
                for (int i = 0; i < 8; ++i)
                    wrong[i] |= JPEG::flatblur::Quotient(n[i], divisor) != q;
            }
        for (int i = 0; i < 8; ++i)
            ASSERT_EQ(0, wrong[i]) << "window " << window;
    }
}

TEST(FlatBlockBlur, RefusesAPictureThatIsNotTheFiles) {
    FileCoefficients file;
    ASSERT_TRUE(file.Set(16, 16, {Component(16, 16, 1, 1, [](int, int) { return true; })}));
    auto other = Picture(17, 16, rastra::ifRGB);
    EXPECT_FALSE(JPEG::BlurFlatBlocks(*other, file, 8, 1));
    auto picture = Picture(16, 16, rastra::ifRGB);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            picture->LineFromTop(y)[x] = static_cast<unsigned char>(x * 5 + y);
    const std::vector<unsigned char> before = Bytes(*picture);
    EXPECT_FALSE(JPEG::BlurFlatBlocks(*picture, file, 0, 1));
    EXPECT_FALSE(JPEG::BlurFlatBlocks(*picture, FileCoefficients{}, 8, 1));
    EXPECT_EQ(before, Bytes(*picture));
}

// A grey file of one block whose luma table holds `low` at the five lowest frequencies
// after DC.
FileCoefficients FileWithTable(int low) {
    ComponentCoefficients c = Component(8, 8, 1, 1, [](int, int) { return true; });
    for (int k = 0; k < 64; ++k)
        c.Quantisation[k] = 99;
    for (int k : {1, 2, 8, 9, 16})
        c.Quantisation[k] = static_cast<std::uint16_t>(low);
    FileCoefficients file;
    EXPECT_TRUE(file.Set(8, 8, {c}));
    return file;
}

TEST(FlatBlockBlur, EveryTableIsSmoothedWithTheSameRadius) {
    // The standard tables at quality 10 (59), 20 (about 30), 30 (about 20), 50 (12) and 75
    // (6), a camera's fine table and the coarsest a baseline file holds.
    for (int low : {59, 30, 20, 12, 6, 1, 255})
        EXPECT_EQ(8, JPEG::FlatBlockBlurRadius(FileWithTable(low))) << low;
    EXPECT_EQ(0, JPEG::FlatBlockBlurRadius(FileCoefficients{}));
}

} // namespace
