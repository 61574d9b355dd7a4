// The statistics read refuses what the decoder refuses, before its coefficient arrays are
// allocated, and says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "crafted_jpeg.h"
#include "engine/jpeg_metrics.h"
#include "testkit/temp_folder.h"

namespace {

using crafted::Coding;

std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = testkit::TempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

TEST(MetricsProblems, RefusalsKeepTheGridAndSayWhy) {
    const std::string progressive = crafted::Encode(40, 24, Coding::YCbCr, true);
    const struct {
        const char* name;
        std::string file;
        const char* reason;
    } cases[] = {
        // 65500^2 progressive: 25 GB of coefficients if they were allocated
        {"huge.jpg", crafted::WithFrameSize(progressive, 65500, 65500),
         "picture too large (65500 x 65500, limit 153 megapixels)"},
        {"scans.jpg", crafted::WithScans(progressive, 2000), "too many scans (2000, limit 500)"},
        {"rgb.jpg", crafted::Encode(16, 16, Coding::Rgb), "RGB-coded JPEG files are not supported"},
        {"cmyk.jpg", crafted::Encode(16, 16, Coding::Cmyk), "CMYK JPEG files are not supported"},
        {"empty.jpg", "", "empty file"},
        {"header.jpg", progressive.substr(0, 120), "truncated"},
    };
    JPEG::DJpegMetrics metrics;
    ASSERT_TRUE(metrics.ReadJpegFile(Put("good.jpg", progressive), {}, nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Put(c.name, c.file);
        rastra::ReadProblem problem;
        EXPECT_FALSE(metrics.ReadJpegFile(path, {}, &problem));
        EXPECT_EQ(rastra::DescribeProblem(problem), c.reason);
        EXPECT_EQ(metrics.WidthInBlocks(), 5); // the last good grid stays
        std::filesystem::remove(path);
    }
}

TEST(MetricsProblems, YcckIsReadAndDamageIsReported) {
    const std::string ycck = crafted::Encode(16, 16, Coding::Ycck);
    JPEG::DJpegMetrics metrics;
    rastra::ReadProblem problem;
    EXPECT_TRUE(metrics.ReadJpegFile(Put("ycck.jpg", ycck), {}, &problem));
    EXPECT_EQ(problem.Kind, rastra::ReadFailure::None);
    const std::string cut = crafted::Encode(64, 64, Coding::YCbCr);
    EXPECT_TRUE(metrics.ReadJpegFile(Put("cut.jpg", cut.substr(0, cut.size() / 2)), {}, &problem));
    EXPECT_EQ(rastra::DescribeProblem(problem), "damaged JPEG: truncated");
}

} // namespace
