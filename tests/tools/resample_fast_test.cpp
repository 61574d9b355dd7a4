// The threaded kernels against the single-threaded ones they replace, byte for byte: every
// kernel, enlargements, reductions, mixed directions and one-pixel sides, on one thread and
// on several. Targets start filled with a marker so that rows a kernel leaves alone must be
// left alone by both.
#include "reference/resample_plain.h"
#include "tools/resample.h"

#include <gtest/gtest.h>

#include "testkit/row_table_picture.h"

namespace {

using testkit::FillRandom;
using testkit::TestPicture;

struct Sizes {
    int sw, sh, dw, dh;
};

const Sizes kSizes[] = {
    {1, 1, 5, 3},   {2, 2, 7, 9},     {3, 1, 4, 1},       {7, 5, 7, 13},
    {13, 11, 5, 4}, {40, 30, 97, 61}, {97, 61, 40, 30},   {64, 48, 31, 95},
    {5, 77, 23, 3}, {33, 2, 2, 33},   {120, 90, 121, 89}, {61, 203, 67, 211},
};

TEST(ResampleThreads, EveryKernelMatchesItsSingleThreadedFormByteForByte) {
    std::uint32_t seed = 3;
    for (const Sizes& s : kSizes)
        for (int kernel = 0; kernel < 3; ++kernel)
            for (int threads : {1, 2, 5}) {
                const int bpp = 3;
                TestPicture src(s.sw, s.sh, bpp);
                FillRandom(src, ++seed);
                TestPicture want(s.dw, s.dh, bpp, 4, 0x3C), got(s.dw, s.dh, bpp, 4, 0x3C);
                switch (kernel) {
                case 0:
                    PlainResampleNearest(s.sw, s.sh, src.Rows(), s.dw, s.dh, want.Rows(), bpp);
                    ResampleNearest(s.sw, s.sh, src.Rows(), s.dw, s.dh, got.Rows(), bpp, threads);
                    break;
                case 1:
                    PlainResampleBilinear(s.sw, s.sh, src.Rows(), s.dw, s.dh, want.Rows(), bpp);
                    ResampleBilinear(s.sw, s.sh, src.Rows(), s.dw, s.dh, got.Rows(), bpp, threads);
                    break;
                default:
                    PlainResampleBicubic(s.sw, s.sh, src.Rows(), s.dw, s.dh, want.Rows());
                    ResampleBicubic(s.sw, s.sh, src.Rows(), s.dw, s.dh, got.Rows(), threads);
                    break;
                }
                EXPECT_TRUE(got.SamePixels(want))
                    << "kernel " << kernel << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x"
                    << s.dh << " threads " << threads;
                EXPECT_TRUE(got.GuardsIntact()) << kernel;
            }
}

TEST(ResampleThreads, OtherPixelSizesMatchToo) {
    // Nearest and bilinear take the pixel size as a parameter.
    for (int bpp : {1, 4})
        for (const Sizes& s : {Sizes{9, 7, 20, 15}, Sizes{20, 15, 9, 7}}) {
            TestPicture src(s.sw, s.sh, bpp);
            FillRandom(src, 11u + static_cast<unsigned>(bpp));
            TestPicture want(s.dw, s.dh, bpp), got(s.dw, s.dh, bpp);
            PlainResampleNearest(s.sw, s.sh, src.Rows(), s.dw, s.dh, want.Rows(), bpp);
            ResampleNearest(s.sw, s.sh, src.Rows(), s.dw, s.dh, got.Rows(), bpp, 3);
            EXPECT_TRUE(got.SamePixels(want)) << bpp;
            PlainResampleBilinear(s.sw, s.sh, src.Rows(), s.dw, s.dh, want.Rows(), bpp);
            ResampleBilinear(s.sw, s.sh, src.Rows(), s.dw, s.dh, got.Rows(), bpp, 3);
            EXPECT_TRUE(got.SamePixels(want)) << bpp;
        }
}

} // namespace
