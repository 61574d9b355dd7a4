// The pixels quellmark-cli writes: those of the engine driven as the desktop's "Process"
// drives it, independent of --jobs, fixed by --seed; the EXIF block carried into JPEG.
#include <gtest/gtest.h>

#include "cli/worker_pool.h"
#include "cli_test_support.h"
#include "engine/faithful_step.h"
#include "engine/file_coefficients.h"
#include "engine/jpeg_metrics.h"
#include "engine/suggested_faithful.h"
#include "imagefiles/image_loader.h"
#include "workflow/positions.h"

namespace clitest {
namespace {

struct PixelCase {
    const char* Name;
    std::vector<std::string> Args;
    Positions Expected;
    std::uint32_t Seed;
};

std::ostream& operator<<(std::ostream& out, const PixelCase& c) {
    return out << c.Name;
}

class CliPixels : public CliTest, public ::testing::WithParamInterface<PixelCase> {};

// Positions of the file's tables, for a slider a case leaves to them (-1).
Positions WithSuggestions(const fs::path& file, Positions p) {
    JPEG::DJpegMetrics metrics;
    JPEG::FileCoefficients coefficients;
    EXPECT_TRUE(
        metrics.ReadJpegFile(file.string(), rastra::PictureBudget(), nullptr, &coefficients));
    const workflow::SliderPositions s = workflow::SuggestedPositions(coefficients);
    EXPECT_EQ(s.Contrast, 0);
    EXPECT_EQ(s.Crispness, 0) << "no grain by default";
    if (p.Blotch < 0)
        p.Blotch = s.Blotch;
    if (p.Artifacts < 0)
        p.Artifacts = s.Artifacts;
    if (p.Contrast < 0)
        p.Contrast = s.Contrast;
    if (p.Crispness < 0)
        p.Crispness = s.Crispness;
    return p;
}

// Without the faithful step the CLI is the desktop's Process at the given positions, the
// sliders not given at the positions the file's tables suggest.
TEST_P(CliPixels, EqualTheEngineDrivenDirectly) {
    // 70 x 52: partial blocks at the right and bottom edges.
    const fs::path in = MakeSample("photo.jpg", 70, 52, 10);
    std::vector<std::string> args = GetParam().Args;
    args.insert(args.end(), {"--no-faithful", "-f", "bmp", in.string()});
    const RunResult r = RunTool(QUELLMARK_CLI, args);
    ASSERT_EQ(r.Exit, 0) << r.Err;

    int w = 0, h = 0;
    std::vector<unsigned char> written;
    ASSERT_TRUE(DecodeRgb(m_Dir / "photo.repaired.bmp", w, h, written));
    rastra::GDIImage expected;
    RepairDirectly(in, WithSuggestions(in, GetParam().Expected), GetParam().Seed, expected);
    ASSERT_EQ(w, expected.m_nWidth);
    ASSERT_EQ(h, expected.m_nHeight);
    const std::vector<unsigned char> want = PictureRgb(expected);
    EXPECT_TRUE(written == want) << "the written pixels differ from the engine's";
    // The file, written band by band while the picture renders, is byte for byte the file
    // the loader's BMP writer makes of the finished picture.
    rastra::SimpleImageLoader loader;
    ASSERT_TRUE(
        loader.Save((m_Dir / "expected.bmp").string(), expected, rastra::ffBMP, 100, false));
    EXPECT_TRUE(ReadBytes(m_Dir / "photo.repaired.bmp") == ReadBytes(m_Dir / "expected.bmp"));

    // The source must actually have changed, or the comparison proves little.
    int sw = 0, sh = 0;
    std::vector<unsigned char> source;
    ASSERT_TRUE(DecodeRgb(in, sw, sh, source));
    EXPECT_NE(source, want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliPixels,
    ::testing::Values(
        PixelCase{"SuggestedByTheTables", {}, {-1, -1, -1, -1}, 1},
        PixelCase{"DesktopDefaults",
                  {"--blotch", "20", "--artifacts", "20", "--contrast", "0", "--crispness", "4"},
                  {20, 20, 0, 4},
                  1},
        PixelCase{"Strength50", {"-s", "50"}, {50, 50, 0, 10}, 1},
        PixelCase{"Strength99", {"--strength=99"}, {99, 99, 0, 19}, 1},
        PixelCase{
            "AllAdvanced100",
            {"--blotch", "100", "--artifacts", "100", "--contrast", "100", "--crispness", "100"},
            {100, 100, 100, 100},
            1},
        PixelCase{"PartlyAdvancedTakesTheOthersFromTheTables",
                  {"--artifacts", "30", "--crispness", "7"},
                  {-1, 30, -1, 7},
                  1},
        PixelCase{"Seed", {"-s", "20", "--seed", "123456789"}, {20, 20, 0, 4}, 123456789}),
    [](const auto& info) { return std::string(info.param.Name); });

// The CLI's default: the positions of the file's tables, no grain, the Process at them and
// then the faithful step with the intervals of the file's tables (at quality 75 off centre);
// a slider given overrides its position and keeps the step.
TEST_F(CliTest, TheDefaultIsTheSuggestedRepairMadeFaithful) {
    struct Case {
        int Quality;
        std::vector<std::string> Args;
        Positions Expected;
    };
    for (const Case& c :
         {Case{10, {}, {-1, -1, -1, -1}}, Case{10, {"--blotch", "70"}, {70, -1, -1, -1}},
          Case{75, {}, {-1, -1, -1, -1}}}) {
        const fs::path in = MakeSample("photo.jpg", 70, 52, c.Quality);
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--force", "-f", "bmp", in.string()});
        const RunResult r = RunTool(QUELLMARK_CLI, args);
        ASSERT_EQ(r.Exit, 0) << r.Err;
        int w = 0, h = 0;
        std::vector<unsigned char> written;
        ASSERT_TRUE(DecodeRgb(m_Dir / "photo.repaired.bmp", w, h, written));

        rastra::GDIImage expected;
        RepairDirectly(in, WithSuggestions(in, c.Expected), 1, expected);
        const std::vector<unsigned char> process = PictureRgb(expected);
        JPEG::DJpegMetrics metrics;
        JPEG::FileCoefficients coefficients;
        ASSERT_TRUE(
            metrics.ReadJpegFile(in.string(), rastra::PictureBudget(), nullptr, &coefficients));
        const JPEG::FaithfulOptions options = JPEG::SuggestFaithfulOptions(coefficients);
        EXPECT_EQ(c.Quality == 75, options.BusyCoefficients > 0) << c.Quality;
        ASSERT_TRUE(JPEG::ApplyFaithfulStep(expected, coefficients, options, 3));
        const std::vector<unsigned char> faithful = PictureRgb(expected);
        EXPECT_TRUE(written == faithful) << "not the faithful repair";
        EXPECT_FALSE(process == faithful) << "the step changed nothing here";
    }
}

TEST_F(CliTest, JpegOutputIsTheSaveCommandsFileWithTheSourceExif) {
    const fs::path in = MakeSample("photo.jpg", 40, 24);
    const RunResult r = RunTool(QUELLMARK_CLI, {"--no-faithful", "-s", "20", "--quality", "60",
                                                "-o", (m_Dir / "out.jpg").string(), in.string()});
    ASSERT_EQ(r.Exit, 0) << r.Err;

    // The same result saved by hand as the save command does: RGB copy, EXIF, quality.
    rastra::ByteBuffer exif;
    rastra::GDIImage result, copy;
    RepairDirectly(in, {20, 20, 0, 4}, 1, result, &exif);
    copy.Assign(result);
    copy.ConvertFormat(rastra::ifRGB);
    ASSERT_FALSE(exif.empty());
    rastra::SimpleImageLoader loader;
    loader.SetApp1(exif);
    ASSERT_TRUE(loader.Save((m_Dir / "expected.jpg").string(), copy, rastra::ffJPEG, 60, true));
    const std::string written = ReadBytes(m_Dir / "out.jpg");
    EXPECT_TRUE(written == ReadBytes(m_Dir / "expected.jpg"));

    const std::vector<std::string> app1 = App1Payloads(written);
    ASSERT_EQ(app1.size(), 1u);
    EXPECT_EQ(app1[0], App1Payloads(ReadBytes(in)).at(0)) << "EXIF not kept byte for byte";
    EXPECT_EQ(app1[0], std::string(exif.begin(), exif.end()));
    const std::vector<int> markers = MarkersBeforeScan(written);
    ASSERT_GE(markers.size(), 2u);
    EXPECT_EQ(markers[0], 0xE0);
    EXPECT_EQ(markers[1], 0xE1);
}

TEST_F(CliTest, NoExifLeavesTheBlockOutAndChangesNothingElse) {
    const fs::path in = MakeSample("photo.jpg", 40, 24);
    const RunResult keep =
        RunTool(QUELLMARK_CLI, {"-o", (m_Dir / "keep.jpg").string(), in.string()});
    const RunResult drop =
        RunTool(QUELLMARK_CLI, {"--no-exif", "-o", (m_Dir / "drop.jpg").string(), in.string()});
    ASSERT_EQ(keep.Exit, 0) << keep.Err;
    ASSERT_EQ(drop.Exit, 0) << drop.Err;
    const std::string kept = ReadBytes(m_Dir / "keep.jpg"), dropped = ReadBytes(m_Dir / "drop.jpg");
    EXPECT_TRUE(App1Payloads(dropped).empty());
    ASSERT_EQ(App1Payloads(kept).size(), 1u);
    // Without the segment (4 bytes of marker and length plus the payload) the files agree.
    const std::string payload = App1Payloads(kept)[0];
    const std::size_t at = kept.find(payload) - 4;
    EXPECT_TRUE(kept.substr(0, at) + kept.substr(at + 4 + payload.size()) == dropped);
}

// With the faithful step on (the default) and grain.
TEST_F(CliTest, OutputDependsOnTheSeedButNotOnTheNumberOfJobsOrThreads) {
    std::vector<std::string> inputs;
    for (int i = 0; i < 5; ++i)
        inputs.push_back(MakeSample(std::string("p").append(std::to_string(i)).append(".jpg"),
                                    24 + 8 * i, 16 + 4 * i)
                             .string());
    auto runInto = [&](const std::string& dir, std::vector<std::string> options) {
        fs::create_directory(m_Dir / dir);
        options.insert(options.end(), {"--crispness", "4", "-o", (m_Dir / dir).string()});
        options.insert(options.end(), inputs.begin(), inputs.end());
        const RunResult r = RunTool(QUELLMARK_CLI, options);
        EXPECT_EQ(r.Exit, 0) << r.Err;
        std::vector<std::string> files;
        for (int i = 0; i < 5; ++i)
            files.push_back(ReadBytes(
                m_Dir / dir / std::string("p").append(std::to_string(i)).append(".repaired.png")));
        return files;
    };
    const auto serial = runInto("serial", {"-j", "1", "--seed", "7"});
    const auto parallel = runInto("parallel", {"-j", "4", "--seed", "7"});
    const auto again = runInto("again", {"--jobs=3", "--seed=7"});
    const auto threads = runInto("threads", {"-j", "2", "--threads", "3", "--seed", "7"});
    const auto oneThread = runInto("one-thread", {"--threads=1", "--seed=7"});
    const auto otherSeed = runInto("other", {"-j", "4", "--seed", "8"});
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(serial[i].empty());
        EXPECT_TRUE(serial[i] == parallel[i]) << "file " << i << " depends on --jobs";
        EXPECT_TRUE(serial[i] == again[i]) << "file " << i;
        EXPECT_TRUE(serial[i] == threads[i]) << "file " << i << " depends on --threads";
        EXPECT_TRUE(serial[i] == oneThread[i]) << "file " << i << " depends on --threads";
        EXPECT_FALSE(serial[i] == otherSeed[i]) << "file " << i << " ignores --seed";
    }
}

struct ShareCase {
    int processors, jobs;
    std::size_t files;
    int threads;
};

TEST(ThreadsPerFile, ShareTheProcessorsAmongTheFilesRunAtOnce) {
    const ShareCase cases[] = {
        {2, 1, 8, 2}, // one file at a time gets both processors
        {2, 2, 8, 1}, // two at a time get one each
        {8, 8, 1, 8}, // a single file gets them all, however many jobs
        {8, 3, 8, 2}, // shared out evenly, rounded down
        {2, 4, 8, 1}, // never below one
        {1, 1, 0, 1}, // no files
    };
    for (const ShareCase& c : cases)
        EXPECT_EQ(cli::ThreadsPerFile(c.processors, c.jobs, c.files), c.threads)
            << c.processors << " processors, " << c.jobs << " jobs, " << c.files << " files";
}

} // namespace
} // namespace clitest
