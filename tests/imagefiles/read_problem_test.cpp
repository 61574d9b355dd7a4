// The JPEG reader's reasons: the budget and the scan limit at their edges, the scan count
// a refusal reports, and the damage a successful read owns up to.
#include <gtest/gtest.h>

#include <cstdio>

#include "crafted_jpeg.h"
#include "file_fixtures.h"
#include "imagefiles/image_codecs.h"
#include "imagefiles/jpeg_guard.h"
#include "imagefiles/picture_budget.h"
#include "imaging/image.h"

namespace {

using crafted::Coding;

class ReadProblems : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const std::string& bytes) {
        const std::string path = folder.Path(name);
        fixtures::WriteFile(path, fixtures::Bytes(bytes.begin(), bytes.end()));
        return path;
    }
    rastra::ReadProblem Read(const std::string& path, const rastra::PictureBudget& budget = {}) {
        rastra::GDIImage image;
        rastra::ByteBuffer app1;
        rastra::ReadProblem problem;
        const bool read = rastra::ReadJpeg(path, image, true, app1, budget, problem);
        EXPECT_EQ(read, !problem.Refused());
        return problem;
    }
    fixtures::TempFolder folder;
};

TEST(PictureBudget, DefaultAdmitsWhatTheEngineHoldsAndAUserLimitIsInclusive) {
    const rastra::PictureBudget budget;
    // Seven bytes per padded pixel in 1 GiB: (12369 + 16)^2 fits, one more not.
    EXPECT_TRUE(budget.Admits(12369, 12369));
    EXPECT_FALSE(budget.Admits(12370, 12370));
    EXPECT_FALSE(budget.Admits(1, 1u << 31));
    EXPECT_FALSE(budget.Admits(65535, 65535));
    EXPECT_EQ(budget.LimitText(), "153 megapixels");

    rastra::PictureBudget user;
    user.MaxPixels = 4000000;
    EXPECT_TRUE(user.Admits(2000, 2000));
    EXPECT_FALSE(user.Admits(2000, 2001));
    EXPECT_EQ(user.LimitText(), "4 megapixels");
    user.MaxPixels = 250000;
    EXPECT_EQ(user.LimitText(), "0.2 megapixels");
}

TEST_F(ReadProblems, ScanLimitIsInclusiveAndARefusalCountsTheFilesScans) {
    const std::string progressive = crafted::Encode(32, 24, Coding::YCbCr, true);
    const rastra::ReadProblem at = Read(Put("500.jpg", crafted::WithScans(progressive, 500)));
    // Repeated scans contradict the progression: read, and reported as damaged.
    EXPECT_TRUE(at.Damaged()) << rastra::DescribeProblem(at);
    const rastra::ReadProblem over = Read(Put("501.jpg", crafted::WithScans(progressive, 501)));
    EXPECT_EQ(rastra::DescribeProblem(over), "too many scans (501, limit 500)");

    rastra::PictureBudget tight;
    tight.MaxScans = 20;
    EXPECT_EQ(
        rastra::DescribeProblem(Read(Put("30.jpg", crafted::WithScans(progressive, 30)), tight)),
        "too many scans (30, limit 20)");
}

TEST_F(ReadProblems, ScanCountSkipsSegmentsAndStuffedBytes) {
    // An APP1 segment holding a whole JPEG (as an EXIF thumbnail does) adds no scan.
    const std::string thumbnail = crafted::Encode(8, 8, Coding::YCbCr);
    const std::string file = crafted::Encode(40, 40, Coding::YCbCr, true);
    const std::size_t size = thumbnail.size() + 2;
    const std::string app1 = std::string("\xFF\xE1", 2) + static_cast<char>(size >> 8) +
                             static_cast<char>(size & 0xFF) + thumbnail;
    const std::string withThumbnail = file.substr(0, 2) + app1 + file.substr(2);
    std::FILE* stream = std::fopen(Put("t.jpg", withThumbnail).c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(rastra::CountJpegScans(stream), 10u); // jpeg_simple_progression's colour script
    std::fclose(stream);
}

TEST_F(ReadProblems, SoundFilesHaveNoProblemAndDamageIsNamed) {
    const std::string jpeg = crafted::Encode(48, 32, Coding::YCbCr);
    EXPECT_EQ(Read(Put("good.jpg", jpeg)).Kind, rastra::ReadFailure::None);
    EXPECT_EQ(Read(Put("grey.jpg", crafted::Encode(16, 16, Coding::Grey))).Kind,
              rastra::ReadFailure::None);
    EXPECT_EQ(rastra::DescribeProblem(Read(Put("cut.jpg", jpeg.substr(0, jpeg.size() - 40)))),
              "damaged JPEG: truncated");
    EXPECT_EQ(rastra::DescribeProblem(Read(Put("bad.jpg", crafted::WithCorruptData(jpeg)))),
              "damaged JPEG: corrupt JPEG data: premature end of data segment");
    EXPECT_EQ(rastra::DescribeProblem(Read(folder.Dir())), "cannot open the file (Is a directory)");
}

} // namespace
