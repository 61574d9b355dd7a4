// Where quellmark-cli writes, in which format, and what it refuses to write over; how it
// reports inputs it cannot repair while repairing the others.
#include <gtest/gtest.h>

#include <thread>

#include <cstdio>

#include "cli_test_support.h"
#include "imagefiles/image_loader.h"
#include "testkit/jpeg_encoding.h"

namespace clitest {
namespace {

enum class Kind { Bmp, Jpg, Png };

Kind KindOf(const std::string& bytes) {
    if (bytes.rfind("BM", 0) == 0)
        return Kind::Bmp;
    if (bytes.rfind("\xFF\xD8\xFF", 0) == 0)
        return Kind::Jpg;
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    return Kind::Png;
}

struct NamingCase {
    const char* Name;
    std::vector<std::string> Args; // "IN" stands for DIR/photo.jpg, "DIR/" for the directory
    const char* Output;            // relative to DIR
    Kind Format;
};

std::ostream& operator<<(std::ostream& out, const NamingCase& c) {
    return out << c.Name;
}

class CliNaming : public CliTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(CliNaming, WritesTheNamedFileInTheChosenFormat) {
    const fs::path in = MakeSample("photo.jpg");
    fs::create_directory(m_Dir / "out");
    std::vector<std::string> args{"--quiet"};
    for (const std::string& a : GetParam().Args)
        args.push_back(a == "IN"                 ? in.string()
                       : a.rfind("DIR/", 0) == 0 ? (m_Dir / a.substr(4)).string()
                                                 : a);
    const RunResult r = RunTool(QUELLMARK_CLI, args);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    const fs::path out = m_Dir / GetParam().Output;
    ASSERT_TRUE(fs::exists(out)) << out;
    EXPECT_EQ(KindOf(ReadBytes(out)), GetParam().Format);
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(DecodeRgb(out, w, h, rgb));
    EXPECT_EQ(w, 48);
    EXPECT_EQ(h, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliNaming,
    ::testing::Values(
        NamingCase{"BesideTheInput", {"IN"}, "photo.repaired.png", Kind::Png},
        NamingCase{"BesideInFormatOfOption", {"-f", "bmp", "IN"}, "photo.repaired.bmp", Kind::Bmp},
        NamingCase{"JpegByOption", {"--format=jpeg", "IN"}, "photo.repaired.jpg", Kind::Jpg},
        NamingCase{"FileByExtension", {"-o", "DIR/x.JPG", "IN"}, "x.JPG", Kind::Jpg},
        NamingCase{"JpegExtension", {"-o", "DIR/x.jpeg", "IN"}, "x.jpeg", Kind::Jpg},
        NamingCase{"BmpExtension", {"--output", "DIR/x.bmp", "IN"}, "x.bmp", Kind::Bmp},
        NamingCase{
            "OptionBeatsExtension", {"-o", "DIR/x.bmp", "-f", "png", "IN"}, "x.bmp", Kind::Png},
        NamingCase{"UnknownExtensionIsPng", {"-o", "DIR/x.tiff", "IN"}, "x.tiff", Kind::Png},
        NamingCase{"NoExtensionIsPng", {"-o", "DIR/result", "IN"}, "result", Kind::Png},
        NamingCase{"IntoADirectory", {"-o", "DIR/out", "IN"}, "out/photo.repaired.png", Kind::Png}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(CliTest, SeveralInputsGoIntoTheOutputDirectory) {
    const fs::path a = MakeSample("a.jpg"), b = MakeSample("b.jpeg");
    fs::create_directory(m_Dir / "out");
    const RunResult r = RunTool(
        QUELLMARK_CLI, {"-o", (m_Dir / "out").string(), "-f", "bmp", a.string(), b.string()});
    ASSERT_EQ(r.Exit, 0) << r.Err;
    EXPECT_EQ(KindOf(ReadBytes(m_Dir / "out/a.repaired.bmp")), Kind::Bmp);
    EXPECT_EQ(KindOf(ReadBytes(m_Dir / "out/b.repaired.bmp")), Kind::Bmp);
}

TEST_F(CliTest, ExistingOutputIsKeptWithoutForceAndReplacedWithIt) {
    const fs::path in = MakeSample("photo.jpg");
    const fs::path out = m_Dir / "photo.repaired.png";
    WriteBytes(out, "keep me");

    const RunResult refused = RunTool(QUELLMARK_CLI, {in.string()});
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_EQ(refused.Err, "quellmark-cli: " + in.string() + ": " + out.string() +
                               " already exists (use --force to overwrite it)\n");
    EXPECT_EQ(ReadBytes(out), "keep me");

    const RunResult forced = RunTool(QUELLMARK_CLI, {"--force", in.string()});
    EXPECT_EQ(forced.Exit, 0) << forced.Err;
    EXPECT_EQ(KindOf(ReadBytes(out)), Kind::Png);
}

TEST_F(CliTest, AnInputIsNeverOverwrittenEvenWithForce) {
    const fs::path in = MakeSample("photo.jpg");
    const fs::path other = MakeSample("other.jpg", 32, 24);
    fs::create_symlink(in, m_Dir / "link.jpg");
    const std::string original = ReadBytes(in);

    struct {
        std::vector<std::string> Args;
    } cases[] = {
        {{"--force", "-o", in.string(), in.string()}},                          // itself
        {{"--force", "-o", (m_Dir / "." / "photo.jpg").string(), in.string()}}, // respelt
        {{"--force", "-o", (m_Dir / "link.jpg").string(), in.string()}},        // a link to it
        {{"--force", "-o", m_Dir.string(), "-f", "jpg", other.string(),
          (m_Dir / "other.repaired.jpg").string()}}, // another input
    };
    WriteBytes(m_Dir / "other.repaired.jpg", original); // an input that is also an output
    for (const auto& c : cases) {
        const RunResult r = RunTool(QUELLMARK_CLI, c.Args);
        EXPECT_EQ(r.Exit, 1) << r.Err;
        EXPECT_NE(r.Err.find("is an input file; input files are never overwritten"),
                  std::string::npos)
            << r.Err;
        EXPECT_EQ(ReadBytes(in), original);
        EXPECT_EQ(ReadBytes(m_Dir / "other.repaired.jpg"), original);
    }
}

TEST_F(CliTest, TwoInputsNeverShareAnOutput) {
    fs::create_directories(m_Dir / "a");
    fs::create_directories(m_Dir / "b");
    fs::create_directories(m_Dir / "out");
    const fs::path first = MakeSample("a/x.jpg", 32, 24), second = MakeSample("b/x.jpg", 40, 32);
    const RunResult r =
        RunTool(QUELLMARK_CLI, {"-o", (m_Dir / "out").string(), first.string(), second.string()});
    EXPECT_EQ(r.Exit, 1);
    const fs::path out = m_Dir / "out" / "x.repaired.png";
    EXPECT_EQ(r.Err, "quellmark-cli: " + second.string() + ": the output " + out.string() +
                         " is already the output of " + first.string() + "\n");
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(DecodeRgb(out, w, h, rgb));
    EXPECT_EQ(w, 32) << "the first input's result was replaced";
}

// A JPEG coded in RGB rather than YCbCr: the loader decodes it, the block statistics refuse it.
void WriteRgbCodedJpeg(const fs::path& file) {
    testkit::JpegRecipe recipe;
    recipe.coded = JCS_RGB;
    recipe.quality = 75;
    recipe.pixels.assign(16 * 16 * 3, 200);
    ASSERT_TRUE(testkit::WriteJpeg(file.string(), recipe));
}

TEST_F(CliTest, BadInputsAreReportedOneLineEachAndTheOthersAreRepaired) {
    const fs::path good = MakeSample("good.jpg"), good2 = MakeSample("good2.jpg");
    const fs::path missing = m_Dir / "missing.jpg";
    const fs::path text = m_Dir / "text.jpg";
    WriteBytes(text, "this is not a picture\n");
    const fs::path png = m_Dir / "png.jpg"; // a PNG file named like a JPEG
    {
        rastra::GDIImage picture;
        picture.Create(8, 8, rastra::ifRGB, rastra::st8, rastra::orBottomUp);
        rastra::SimpleImageLoader loader;
        ASSERT_TRUE(loader.Save(png.string(), picture, rastra::ffPNG, 100, false));
    }
    const fs::path rgb = m_Dir / "rgb.jpg";
    WriteRgbCodedJpeg(rgb);
    fs::create_directory(m_Dir / "folder.jpg");

    const RunResult r = RunTool(QUELLMARK_CLI, {"-j", "3", good.string(), missing.string(),
                                                text.string(), png.string(), rgb.string(),
                                                (m_Dir / "folder.jpg").string(), good2.string()});
    EXPECT_EQ(r.Exit, 1);
    for (const std::string& line :
         {missing.string() + ": cannot open the file (No such file or directory)",
          text.string() + ": not a JPEG file", png.string() + ": not a JPEG file: it is a PNG file",
          rgb.string() + ": RGB-coded JPEG files are not supported",
          (m_Dir / "folder.jpg").string() + ": is a directory, not a JPEG file"})
        EXPECT_NE(r.Err.find("quellmark-cli: " + line + "\n"), std::string::npos) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 5) << r.Err;

    for (const char* name : {"good.repaired.png", "good2.repaired.png"})
        EXPECT_TRUE(fs::exists(m_Dir / name)) << name;
    for (const char* name : {"missing.repaired.png", "text.repaired.png", "png.repaired.png",
                             "rgb.repaired.png", "folder.repaired.png"})
        EXPECT_FALSE(fs::exists(m_Dir / name)) << name;
}

TEST_F(CliTest, AnUnwritableOutputIsReported) {
    const fs::path in = MakeSample("photo.jpg");
    // A BMP file is written while the picture renders, the others after it.
    for (const char* name : {"x.png", "x.bmp"}) {
        SCOPED_TRACE(name);
        const fs::path out = m_Dir / "no-such-dir" / name;
        const RunResult r = RunTool(QUELLMARK_CLI, {"-o", out.string(), in.string()});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Err, "quellmark-cli: " + in.string() + ": cannot write " + out.string() +
                             ": No such file or directory\n");
    }
}

// The check when the outputs are planned cannot see a file that appears later; the last
// step of the write can, and without --force leaves it alone: of two runs started
// together for one output exactly one writes it.
TEST_F(CliTest, OfTwoRunsRacingForOneOutputExactlyOneWins) {
    const fs::path in = MakeSample("photo.jpg");
    for (const char* name : {"race1.png", "race2.bmp", "race3.png"}) {
        SCOPED_TRACE(name);
        const fs::path out = m_Dir / name;
        RunResult results[2];
        std::thread first([&] {
            results[0] = RunTool(QUELLMARK_CLI, {"-o", out.string(), in.string()});
        });
        results[1] = RunTool(QUELLMARK_CLI, {"-o", out.string(), in.string()});
        first.join();
        EXPECT_EQ((results[0].Exit == 0) + (results[1].Exit == 0), 1);
        for (const RunResult& r : results) {
            if (r.Exit != 0) {
                EXPECT_EQ(r.Exit, 1);
                EXPECT_NE(r.Err.find("exists"), std::string::npos) << r.Err;
            }
        }
    }
}

} // namespace
} // namespace clitest
