// The picture tools of quellmark-cli: the written picture is the repaired one filtered by
// MedianFilter and then resampled by ResampleImage, with the options' shape, radius, size
// and method.
#include <gtest/gtest.h>

#include <cstring>

#include "cli_test_support.h"
#include "imaging/common_image/common_image.h"
#include "tools/median_filter.h"
#include "tools/resample.h"

namespace clitest {
namespace {

struct ToolCase {
    const char* Name;
    int SampleWidth, SampleHeight;
    std::vector<std::string> Args;
    int Radius; // 0: no median
    unsigned char Shape;
    int Width, Height; // 0: no resize
    int Method;        // the kernel expected to have run
};

std::ostream& operator<<(std::ostream& out, const ToolCase& c) {
    return out << c.Name;
}

void MedianInPlace(rastra::GDIImage& picture, int radius, unsigned char shape) {
    const std::size_t rowBytes = picture.RowBytes(), height = picture.m_nHeight;
    std::vector<unsigned char> src(rowBytes * height), dst(rowBytes * height);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(src.data() + y * rowBytes, picture.m_ppRows[y], rowBytes);
    ASSERT_EQ(MedianFilter(picture.m_nWidth, picture.m_nHeight, picture.RowBytes(), src.data(),
                           dst.data(), radius, shape, nullptr, nullptr),
              0);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(picture.m_ppRows[y], dst.data() + y * rowBytes, rowBytes);
}

void Resample(rastra::GDIImage& picture, int width, int height, int method) {
    CommonImage::RastraImageType source, target;
    source.Attach(new rastra::GDIImage);
    static_cast<rastra::GDIImage*>(source.GetImage())->Assign(picture);
    target.NewImage(width, height);
    ResampleImage(source, target, method);
    picture.Assign(*static_cast<rastra::GDIImage*>(target.GetImage()));
}

class CliTools : public CliTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(CliTools, WriteTheRepairedPictureFilteredThenResampled) {
    const ToolCase& c = GetParam();
    const fs::path in = MakeSample("photo.jpg", c.SampleWidth, c.SampleHeight, 10);
    std::vector<std::string> args = c.Args;
    // The desktop's Process at its default positions.
    args.insert(args.end(), {"--no-faithful", "-s", "20", "-f", "bmp", in.string()});
    const RunResult r = RunTool(QUELLMARK_CLI, args);
    ASSERT_EQ(r.Exit, 0) << r.Err;

    rastra::GDIImage expected;
    RepairDirectly(in, {20, 20, 0, 4}, 1, expected);
    const std::vector<unsigned char> repaired = PictureRgb(expected);
    if (c.Radius > 0)
        MedianInPlace(expected, c.Radius, c.Shape);
    if (c.Width > 0)
        Resample(expected, c.Width, c.Height, c.Method);

    int w = 0, h = 0;
    std::vector<unsigned char> written;
    ASSERT_TRUE(DecodeRgb(m_Dir / "photo.repaired.bmp", w, h, written));
    EXPECT_EQ(w, c.Width > 0 ? c.Width : c.SampleWidth);
    EXPECT_EQ(h, c.Height > 0 ? c.Height : c.SampleHeight);
    ASSERT_EQ(w, expected.m_nWidth);
    ASSERT_EQ(h, expected.m_nHeight);
    EXPECT_TRUE(written == PictureRgb(expected)) << "the written pixels differ";
    if (c.Width == 0) {
        EXPECT_NE(written, repaired) << "the median changed nothing, so the case proves little";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliTools,
    ::testing::Values(
        ToolCase{"MedianDefaultsToSquare", 40, 32, {"--median", "1"}, 1, msSquare, 0, 0, 0},
        ToolCase{
            "MedianRound", 40, 32, {"--median=3", "--median-shape=round"}, 3, msRound, 0, 0, 0},
        ToolCase{"MedianX", 40, 32, {"--median-shape", "x", "--median", "2"}, 2, msX, 0, 0, 0},
        ToolCase{
            "MedianPlus", 40, 32, {"--median", "4", "--median-shape", "plus"}, 4, msPlus, 0, 0, 0},
        ToolCase{"ResizeDefaultsToBicubic", 40, 32, {"--resize", "57x23"}, 0, 0, 57, 23, rmBicubic},
        ToolCase{"ResizeNearest",
                 40,
                 32,
                 {"--resize", "90x70", "--method", "nearest"},
                 0,
                 0,
                 90,
                 70,
                 rmNearest},
        ToolCase{"ResizeBilinear",
                 40,
                 32,
                 {"--method=bilinear", "--resize=25X60"},
                 0,
                 0,
                 25,
                 60,
                 rmBilinear},
        ToolCase{
            "ResizeToTheSameSizeCopies", 40, 32, {"--resize", "40x32"}, 0, 0, 40, 32, rmBicubic},
        ToolCase{"MedianBeforeResize",
                 40,
                 32,
                 {"--resize", "31x45", "--median", "2", "--method", "bilinear"},
                 2,
                 msSquare,
                 31,
                 45,
                 rmBilinear},
        // Pictures narrower or lower than 4 pixels are resized by nearest neighbour, as in
        // the desktop program; bicubic would leave a 1-pixel-wide source's target unwritten.
        ToolCase{
            "OnePixelWideResizesByNearest", 1, 24, {"--resize", "5x30"}, 0, 0, 5, 30, rmNearest},
        ToolCase{"ThreePixelsHighResizesByNearest",
                 30,
                 3,
                 {"--resize", "45x7", "--method", "bilinear"},
                 0,
                 0,
                 45,
                 7,
                 rmNearest}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace clitest
