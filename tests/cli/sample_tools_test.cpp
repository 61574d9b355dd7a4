// quellmark-make-sample and quellmark-demo.
#include <gtest/gtest.h>

#include "cli_test_support.h"

namespace clitest {
namespace {

TEST_F(CliTest, MakeSampleIsDeterministicSizedAndCarriesExif) {
    const fs::path a = MakeSample("a.jpg", 65, 33, 20), b = MakeSample("b.jpg", 65, 33, 20);
    const std::string bytes = ReadBytes(a);
    EXPECT_TRUE(bytes == ReadBytes(b));
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(DecodeRgb(a, w, h, rgb));
    EXPECT_EQ(w, 65);
    EXPECT_EQ(h, 33);

    const std::vector<std::string> app1 = App1Payloads(bytes);
    ASSERT_EQ(app1.size(), 1u);
    EXPECT_EQ(app1[0].substr(0, 10), std::string("Exif\0\0II*\0", 10));
    EXPECT_NE(app1[0].find(std::string("Quellmark sample\0", 17)), std::string::npos);
    EXPECT_NE(app1[0].find("65x33"), std::string::npos);

    // The default is the stated size; a lower quality gives a smaller file.
    const fs::path def = m_Dir / "default.jpg";
    ASSERT_EQ(RunTool(QUELLMARK_MAKE_SAMPLE, {def.string()}).Exit, 0);
    ASSERT_TRUE(DecodeRgb(def, w, h, rgb));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_LT(ReadBytes(MakeSample("q5.jpg", 200, 150, 5)).size(),
              ReadBytes(MakeSample("q60.jpg", 200, 150, 60)).size());
}

TEST_F(CliTest, MakeSampleRefusesBadArguments) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"x.jpg", "--size", "0x5"},
                                                 {"x.jpg", "--size", "64"},
                                                 {"x.jpg", "--quality", "101"},
                                                 {"x.jpg", "--what"},
                                                 {"x.jpg", "y.jpg"}}) {
        const RunResult r = RunTool(QUELLMARK_MAKE_SAMPLE, args);
        EXPECT_EQ(r.Exit, 2) << (args.empty() ? "" : args.back());
        EXPECT_NE(r.Err.find("Usage: quellmark-make-sample"), std::string::npos);
    }
}

TEST_F(CliTest, DemoWritesThreeReadableFiles) {
    const fs::path in = MakeSample("in.jpg", 30, 21);
    const fs::path base = m_Dir / "demo";
    const RunResult r = RunTool(QUELLMARK_DEMO, {in.string(), base.string()});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    int w = 0, h = 0;
    std::vector<unsigned char> source;
    ASSERT_TRUE(DecodeRgb(in, w, h, source));

    for (const char* ext : {".bmp", ".png", ".jpg"}) {
        const fs::path out = base.string() + ext;
        EXPECT_NE(r.Out.find("wrote " + out.string()), std::string::npos) << r.Out;
        int ow = 0, oh = 0;
        std::vector<unsigned char> rgb;
        ASSERT_TRUE(DecodeRgb(out, ow, oh, rgb)) << out;
        EXPECT_EQ(ow, 30);
        EXPECT_EQ(oh, 21);
        if (std::string(ext) != ".jpg") {
            EXPECT_TRUE(rgb == source) << ext << " is not the picture read";
        }
    }
    EXPECT_EQ(App1Payloads(ReadBytes(base.string() + ".jpg")), App1Payloads(ReadBytes(in)));

    EXPECT_EQ(RunTool(QUELLMARK_DEMO, {(m_Dir / "none.jpg").string(), base.string()}).Exit, 1);
    EXPECT_EQ(RunTool(QUELLMARK_DEMO, {in.string()}).Exit, 2);
}

} // namespace
} // namespace clitest
