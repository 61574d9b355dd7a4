#include "tools/resample.h"

#include "imaging/common_image/common_image.h"
#include "imaging/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using CommonImage::RastraImageType;

// An adapter holding a w x h picture whose first channel follows `values`
// (row-major, repeated as needed) and whose other two channels are fixed.
void Fill(RastraImageType& adapter, int w, int h, const std::vector<unsigned char>& values) {
    adapter.NewImage(w, h);
    ASSERT_TRUE(adapter.IsValid());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = adapter.Rows()[y] + 3 * x;
            p[0] = values[(std::size_t(y) * w + x) % values.size()];
            p[1] = 200;
            p[2] = 17;
        }
}

std::vector<unsigned char> Bytes(const RastraImageType& adapter) {
    std::vector<unsigned char> out;
    for (int y = 0; y < adapter.Height(); ++y)
        out.insert(out.end(), adapter.Rows()[y], adapter.Rows()[y] + 3 * adapter.Width());
    return out;
}

std::vector<unsigned char> FirstChannelOfRow(const RastraImageType& adapter, int y) {
    std::vector<unsigned char> out;
    for (int x = 0; x < adapter.Width(); ++x)
        out.push_back(adapter.Rows()[y][3 * x]);
    return out;
}

TEST(ResampleImage, EachMethodRunsItsKernel) {
    // A 2 x 2 source with the 0/255 ramp in both rows, stretched to 4 x 2.
    RastraImageType bicubicOracle;
    Fill(bicubicOracle, 4, 2, {0});
    RastraImageType oracleSource;
    Fill(oracleSource, 2, 2, {0, 255});
    ResampleBicubic(2, 2, oracleSource.Rows(), 4, 2, bicubicOracle.Rows());

    struct Case {
        int method;
        std::vector<unsigned char> row;
    };
    const Case cases[] = {
        {rmNearest, {0, 0, 255, 255}},
        {rmBilinear, {0, 63, 127, 191}},
        {rmBicubic, FirstChannelOfRow(bicubicOracle, 0)},
    };
    for (const Case& c : cases) {
        RastraImageType source, target;
        Fill(source, 2, 2, {0, 255});
        Fill(target, 4, 2, {9});
        ResampleImage(source, target, c.method);
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(FirstChannelOfRow(target, y), c.row) << "method " << c.method;
    }
    // The bicubic row is not one of the other two: the case above tells them apart.
    EXPECT_NE(cases[2].row, cases[0].row);
    EXPECT_NE(cases[2].row, cases[1].row);
}

TEST(ResampleImage, EqualSizesCopyThePicture) {
    for (int method : {-1, int(rmNearest), int(rmBilinear), int(rmBicubic)}) {
        RastraImageType source, target;
        Fill(source, 5, 3, {3, 1, 4, 1, 5, 9, 2, 6});
        Fill(target, 5, 3, {0});
        ResampleImage(source, target, method);
        EXPECT_EQ(Bytes(target), Bytes(source)) << method;
    }
}

TEST(ResampleImage, OtherMethodCodesLeaveTheTargetUntouched) {
    for (int method : {-1, 3, 100}) {
        RastraImageType source, target;
        Fill(source, 4, 4, {10, 250});
        Fill(target, 7, 5, {42});
        const std::vector<unsigned char> before = Bytes(target);
        ResampleImage(source, target, method);
        EXPECT_EQ(Bytes(target), before) << method;
    }
}

TEST(ResampleImage, UnusablePicturesAreLeftAlone) {
    RastraImageType source;
    Fill(source, 4, 4, {10, 250});

    // A grey target has one byte per pixel: the 3-byte kernels must not run on it.
    RastraImageType grey;
    auto* image = new rastra::GDIImage;
    image->Create(6, 6, rastra::ifGray, rastra::st8, rastra::orTopDown);
    ASSERT_TRUE(image->IsValid());
    for (int y = 0; y < 6; ++y)
        std::memset(image->m_ppRows[y], 77, 6);
    grey.NewImage(1, 1);
    grey.Attach(image);
    ResampleImage(source, grey, rmBicubic);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image->m_ppRows[y][x], 77);

    // An adapter that holds no picture at all, as source or as target.
    RastraImageType empty;
    empty.NewImage(1, 1);
    empty.DeleteImage();
    RastraImageType target;
    Fill(target, 3, 3, {5});
    const std::vector<unsigned char> before = Bytes(target);
    ResampleImage(empty, target, rmNearest);
    EXPECT_EQ(Bytes(target), before);
    ResampleImage(source, empty, rmNearest);
    EXPECT_EQ(empty.GetImage(), nullptr);

    // A source whose allocation failed: its geometry must not be used.
    RastraImageType invalid;
    auto* failed = new rastra::GDIImage;
    failed->Create(0, 5, rastra::ifBGR, rastra::st8, rastra::orTopDown);
    ASSERT_FALSE(failed->IsValid());
    invalid.NewImage(1, 1);
    invalid.Attach(failed);
    ResampleImage(invalid, target, rmBilinear);
    EXPECT_EQ(Bytes(target), before);
}

} // namespace
