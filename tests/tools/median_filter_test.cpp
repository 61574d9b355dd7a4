#include "tools/median_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr unsigned char kGuard = 0xA5;

// A contiguous 3-byte-per-pixel raster with `pad` guard bytes after each row.
struct Raster {
    int width, height, stride;
    std::vector<unsigned char> bytes;
    Raster(int w, int h, int pad = 2, unsigned char fill = 0)
        : width(w), height(h), stride(w * 3 + pad), bytes(std::size_t(stride) * h, kGuard) {
        for (int y = 0; y < h; ++y)
            std::fill_n(&bytes[std::size_t(y) * stride], w * 3, fill);
    }
    unsigned char* At(int x, int y) { return &bytes[std::size_t(y) * stride + std::size_t(x) * 3]; }
    void FillRandom(std::uint32_t seed) {
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < width * 3; ++i) {
                seed = seed * 1664525u + 1013904223u;
                bytes[std::size_t(y) * stride + i] = static_cast<unsigned char>(seed >> 24);
            }
    }
};

bool Member(int shape, int r, int dy, int dx) {
    switch (shape) {
    case msX:
        return dx == dy || dx == -dy;
    case msPlus:
        return dx == 0 || dy == 0;
    case msRound:
        return dx * dx + dy * dy <= (r + 1) * (r + 1);
    default:
        return true;
    }
}

// Plain oracle: collect the in-picture members, sort, take the (n/2 + 1)-th smallest.
Raster ReferenceMedian(Raster& src, int r, int shape) {
    Raster out(src.width, src.height, src.stride - src.width * 3);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            for (int c = 0; c < 3; ++c) {
                std::vector<unsigned char> values;
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const int sx = x + dx, sy = y + dy;
                        if (sx >= 0 && sx < src.width && sy >= 0 && sy < src.height &&
                            Member(shape, r, dy, dx))
                            values.push_back(src.At(sx, sy)[c]);
                    }
                std::sort(values.begin(), values.end());
                out.At(x, y)[c] = values[values.size() / 2];
            }
    return out;
}

Raster Filter(Raster& src, int r, int shape) {
    Raster out(src.width, src.height, src.stride - src.width * 3);
    EXPECT_EQ(MedianFilter(src.width, src.height, src.stride, src.bytes.data(), out.bytes.data(), r,
                           static_cast<unsigned char>(shape), nullptr, nullptr),
              0);
    return out;
}

TEST(MedianShapes, MemberCountsPerRadius) {
    struct Row {
        int r, x, plus, square, round;
    };
    const Row table[] = {{1, 5, 5, 9, 9},       {2, 9, 9, 25, 25},     {3, 13, 13, 49, 45},
                         {4, 17, 17, 81, 77},   {5, 21, 21, 121, 109}, {6, 25, 25, 169, 145},
                         {7, 29, 29, 225, 193}, {8, 33, 33, 289, 249}, {9, 37, 37, 361, 313},
                         {10, 41, 41, 441, 373}};
    // The centre of a (2R+3)^2 picture sees its whole window. With k member cells
    // set to 0 and everything else 255, the output is 0 exactly when k reaches the
    // rank n/2 + 1, which pins down the member count n of the filter itself.
    for (const Row& row : table) {
        const int counts[] = {row.x, row.plus, row.square, row.round};
        const int shapes[] = {msX, msPlus, msSquare, msRound};
        for (int s = 0; s < 4; ++s) {
            const int n = counts[s], r = row.r, side = 2 * r + 3, mid = r + 1;
            for (int k : {n / 2, n / 2 + 1}) {
                Raster src(side, side, 0, 255);
                int placed = 0;
                for (int dy = -r; dy <= r && placed < k; ++dy)
                    for (int dx = -r; dx <= r && placed < k; ++dx)
                        if (Member(shapes[s], r, dy, dx)) {
                            std::fill_n(src.At(mid + dx, mid + dy), 3, 0);
                            ++placed;
                        }
                Raster out = Filter(src, r, shapes[s]);
                EXPECT_EQ(out.At(mid, mid)[0], k > n / 2 ? 0 : 255)
                    << "radius " << r << " shape " << shapes[s] << " k " << k;
            }
        }
    }
}

TEST(MedianShapes, MatchesPlainReferenceOnRandomPictures) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {5, 4}, {9, 9}, {13, 11}, {24, 17}};
    const int shapes[] = {0, msX, msPlus, msSquare, msRound, 9};
    std::uint32_t seed = 7;
    for (const Size& size : sizes)
        for (int r = 1; r <= 4; ++r)
            for (int shape : shapes) {
                Raster src(size.w, size.h);
                src.FillRandom(++seed);
                Raster got = Filter(src, r, shape);
                Raster want = ReferenceMedian(src, r, shape);
                EXPECT_EQ(got.bytes, want.bytes)
                    << size.w << "x" << size.h << " radius " << r << " shape " << shape;
            }
}

TEST(MedianShapes, RoundEqualsSquareAtRadiusOneAndTwoButNotThree) {
    Raster src(15, 12);
    src.FillRandom(99);
    for (int r : {1, 2})
        EXPECT_EQ(Filter(src, r, msRound).bytes, Filter(src, r, msSquare).bytes) << r;
    EXPECT_NE(Filter(src, 3, msRound).bytes, Filter(src, 3, msSquare).bytes);
}

TEST(MedianBehaviour, SingleSpeckVanishesWithEveryShape) {
    for (int shape : {msX, msPlus, msSquare, msRound}) {
        Raster src(5, 5, 2, 128);
        std::fill_n(src.At(2, 2), 3, 255);
        const Raster flat(5, 5, 2, 128);
        EXPECT_EQ(Filter(src, 1, shape).bytes, flat.bytes) << shape;
    }
}

TEST(MedianBehaviour, ClippedWindowsTakeTheUpperMiddleOfAnEvenCount) {
    // 2 x 2 picture: every window holds all four pixels, rank 3 of 4 is taken.
    Raster square(2, 2);
    const unsigned char values[4][3] = {{10, 200, 7}, {40, 100, 5}, {20, 150, 9}, {30, 250, 1}};
    for (int i = 0; i < 4; ++i)
        std::copy_n(values[i], 3, square.At(i % 2, i / 2));
    Raster out = Filter(square, 1, msSquare);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.At(i % 2, i / 2)[0], 30);
        EXPECT_EQ(out.At(i % 2, i / 2)[1], 200);
        EXPECT_EQ(out.At(i % 2, i / 2)[2], 7);
    }
    // 1 x 2 picture: two cells, the larger wins.
    Raster pair(1, 2);
    std::fill_n(pair.At(0, 0), 3, 10);
    std::fill_n(pair.At(0, 1), 3, 20);
    Raster pairOut = Filter(pair, 3, msPlus);
    EXPECT_EQ(pairOut.At(0, 0)[0], 20);
    EXPECT_EQ(pairOut.At(0, 1)[0], 20);
}

TEST(MedianBehaviour, OnePixelWideAndHighPicturesUseOnlyTheirOwnPixels) {
    // Values 0..6 along the line; with radius 1 the ends see two cells (upper
    // middle), the rest three.
    const unsigned char want[7] = {1, 1, 2, 3, 4, 5, 6};
    for (bool wide : {true, false}) {
        Raster src(wide ? 7 : 1, wide ? 1 : 7);
        for (int i = 0; i < 7; ++i)
            std::fill_n(wide ? src.At(i, 0) : src.At(0, i), 3, static_cast<unsigned char>(i));
        // "x" meets the line only at its centre; the others see the line's neighbours.
        Raster diag = Filter(src, 1, msX);
        Raster out = Filter(src, 1, msSquare);
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ((wide ? out.At(i, 0) : out.At(0, i))[1], want[i]) << i;
            EXPECT_EQ((wide ? diag.At(i, 0) : diag.At(0, i))[1], i) << i;
        }
    }
}

TEST(MedianBehaviour, WritesOnlyPixelBytesAndLeavesTheSourceAlone) {
    Raster src(6, 5, 7);
    src.FillRandom(3);
    const std::vector<unsigned char> before = src.bytes;
    Raster out = Filter(src, 2, msRound);
    EXPECT_EQ(src.bytes, before);
    for (int y = 0; y < out.height; ++y)
        for (int i = out.width * 3; i < out.stride; ++i)
            EXPECT_EQ(out.bytes[std::size_t(y) * out.stride + i], kGuard);
}

struct ProgressLog {
    const Raster* dst;
    const Raster* want;
    int calls = 0;
    bool rowsCompleteAtEachCall = true;
};

void RecordRow(void* target) {
    auto* log = static_cast<ProgressLog*>(target);
    const int done = ++log->calls;
    const std::size_t bytes = std::size_t(done) * log->dst->stride;
    if (!std::equal(log->dst->bytes.begin(), log->dst->bytes.begin() + bytes,
                    log->want->bytes.begin()))
        log->rowsCompleteAtEachCall = false;
}

TEST(MedianProgress, CalledOncePerFinishedRow) {
    Raster src(9, 6);
    src.FillRandom(5);
    Raster want = ReferenceMedian(src, 2, msSquare);
    Raster dst(9, 6);
    ProgressLog log{&dst, &want};
    EXPECT_EQ(MedianFilter(9, 6, dst.stride, src.bytes.data(), dst.bytes.data(), 2, msSquare,
                           RecordRow, &log),
              0);
    EXPECT_EQ(log.calls, 6);
    EXPECT_TRUE(log.rowsCompleteAtEachCall);
}

void CountCall(void* target) {
    ++*static_cast<int*>(target);
}

TEST(MedianStatus, RadiusBelowOneWritesNothingAndReportsNoProgress) {
    Raster src(4, 3);
    src.FillRandom(11);
    for (int r : {0, -1, -1000}) {
        Raster dst(4, 3, 2, 77);
        const std::vector<unsigned char> before = dst.bytes;
        int calls = 0;
        EXPECT_EQ(MedianFilter(4, 3, dst.stride, src.bytes.data(), dst.bytes.data(), r, msSquare,
                               CountCall, &calls),
                  -1);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(dst.bytes, before);
    }
}

TEST(MedianStatus, UnobtainableWindowTablesWriteNothing) {
    // A picture this large (never touched: the tables come first) with a radius
    // that would need an exabyte-sized window.
    unsigned char src[3] = {1, 2, 3}, dst[3] = {9, 9, 9};
    int calls = 0;
    EXPECT_EQ(MedianFilter(1 << 30, 1 << 30, 16, src, dst, 1 << 29, msSquare, CountCall, &calls),
              -2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(dst[0], 9);
}

TEST(MedianStatus, HugeRadiusOnSmallPictureIsTheWholePictureWindow) {
    Raster src(5, 3);
    src.FillRandom(21);
    for (int shape : {msSquare, msRound, msX, msPlus})
        EXPECT_EQ(Filter(src, 1000000, shape).bytes, ReferenceMedian(src, 7, shape).bytes) << shape;
}

} // namespace

// The status test asks for an impossibly large window table; under AddressSanitizer
// that must come back as a failed allocation rather than end the run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}
