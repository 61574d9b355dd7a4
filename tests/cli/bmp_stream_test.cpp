// The BMP file written band by band: the same bytes as the loader's BMP writer for every
// layout of the picture, and nothing left behind when the bands do not add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "cli/bmp_stream.h"
#include "cli_test_support.h"
#include "imagefiles/image_loader.h"

namespace clitest {
namespace {

using cli::BmpStream;

void Fill(rastra::GDIImage& picture) {
    for (int y = 0; y < picture.m_nHeight; ++y) {
        for (int x = 0; x < 3 * picture.m_nWidth; ++x)
            picture.m_ppRows[y][x] = static_cast<unsigned char>(x * 7 + y * 13 + x * y);
    }
}

int FilesIn(const fs::path& dir) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++count;
    }
    return count;
}

TEST_F(CliTest, BmpStreamWritesTheLoadersBytesForEveryLayout) {
    struct Layout {
        rastra::ImageFormat format;
        rastra::Orientation orientation;
    };
    const Layout layouts[] = {{rastra::ifBGR, rastra::orTopDown},
                              {rastra::ifBGR, rastra::orBottomUp},
                              {rastra::ifRGB, rastra::orTopDown},
                              {rastra::ifRGB, rastra::orBottomUp}};
    // Widths about the five pixels a step of the fast colour swap; 1000 x 400 is more than
    // the megabyte the stream formats at a time.
    const int sizes[][2] = {{1, 1},  {5, 3},  {4, 9},   {6, 2},
                            {11, 3}, {16, 2}, {37, 20}, {1000, 400}};
    for (const Layout& layout : layouts) {
        for (const auto& size : sizes) {
            for (const bool atOnce : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << size[0] << "x" << size[1] << " format " << layout.format
                             << " orientation " << layout.orientation
                             << (atOnce ? " at once" : ""));
                rastra::GDIImage picture;
                picture.Create(size[0], size[1], layout.format, rastra::st8, layout.orientation);
                ASSERT_TRUE(picture.IsValid());
                Fill(picture);
                // Bands of uneven heights, from the bottom line up, or the whole picture.
                BmpStream stream((m_Dir / "streamed.bmp").string(), rastra::Replace::Yes);
                ASSERT_TRUE(stream.Begin(picture));
                for (int end = size[1], band = 1; end > 0; band = band % 3 + 1) {
                    const int top = atOnce ? 0 : std::max(0, end - band);
                    stream.WriteLines(picture, top, end);
                    end = top;
                }
                ASSERT_TRUE(stream.Finish());
                rastra::SimpleImageLoader loader;
                loader.SetReplace(rastra::Replace::Yes);
                ASSERT_TRUE(loader.Save((m_Dir / "saved.bmp").string(), picture, rastra::ffBMP, 100,
                                        false));
                EXPECT_TRUE(ReadBytes(m_Dir / "streamed.bmp") == ReadBytes(m_Dir / "saved.bmp"));
            }
        }
    }
}

TEST_F(CliTest, BmpStreamWithMissingOrMisplacedLinesLeavesTheTargetAlone) {
    rastra::GDIImage picture;
    picture.Create(6, 5, rastra::ifBGR, rastra::st8, rastra::orTopDown);
    ASSERT_TRUE(picture.IsValid());
    Fill(picture);
    const fs::path target = m_Dir / "kept.bmp";
    WriteBytes(target, "old content");
    const int before = FilesIn(m_Dir);
    struct Band {
        int top, end;
    };
    const std::vector<std::vector<Band>> cases = {
        {},               // nothing written
        {{3, 5}},         // the top lines missing
        {{3, 5}, {0, 2}}, // a gap
        {{0, 5}, {0, 5}}, // written twice
        {{0, 3}, {3, 5}}, // top down
    };
    for (const auto& bands : cases) {
        SCOPED_TRACE(testing::Message() << bands.size() << " bands");
        BmpStream stream(target.string(), rastra::Replace::Yes);
        ASSERT_TRUE(stream.Begin(picture));
        for (const Band& b : bands)
            stream.WriteLines(picture, b.top, b.end);
        EXPECT_FALSE(stream.Finish());
        EXPECT_EQ(ReadBytes(target), "old content");
        EXPECT_EQ(FilesIn(m_Dir), before);
    }
}

TEST_F(CliTest, BmpStreamGivenUpBeforeFinishLeavesTheTargetAlone) {
    // As when the repair fails part of the way: some bands written, then the stream goes
    // without Finish.
    rastra::GDIImage picture;
    picture.Create(300, 200, rastra::ifRGB, rastra::st8, rastra::orTopDown);
    ASSERT_TRUE(picture.IsValid());
    Fill(picture);
    const fs::path target = m_Dir / "kept.bmp";
    WriteBytes(target, "old content");
    const int before = FilesIn(m_Dir);
    for (const int bands : {0, 1, 7, 39}) {
        SCOPED_TRACE(testing::Message() << bands << " bands");
        {
            BmpStream stream(target.string(), rastra::Replace::Yes);
            ASSERT_TRUE(stream.Begin(picture));
            for (int k = 0; k < bands; ++k)
                stream.WriteLines(picture, 195 - 5 * k, 200 - 5 * k);
        }
        EXPECT_EQ(ReadBytes(target), "old content");
        EXPECT_EQ(FilesIn(m_Dir), before);
    }
}

#ifdef __linux__
TEST_F(CliTest, BmpStreamWhoseWriteFailsLeavesTheTargetAlone) {
    // The file may not grow past a few kilobytes: the lines' writes fail, and Finish must
    // fail too and remove the temporary file.
    rastra::GDIImage picture;
    picture.Create(120, 90, rastra::ifBGR, rastra::st8, rastra::orTopDown);
    ASSERT_TRUE(picture.IsValid());
    Fill(picture);
    const fs::path target = m_Dir / "kept.bmp";
    WriteBytes(target, "old content");
    const int before = FilesIn(m_Dir);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8192, 8192};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        BmpStream stream(target.string(), rastra::Replace::Yes);
        if (!stream.Begin(picture))
            _exit(3);
        for (int end = 90; end > 0; end -= 10)
            stream.WriteLines(picture, end - 10, end);
        _exit(stream.Finish() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the file was committed, 2-3: no set-up";
    EXPECT_EQ(ReadBytes(target), "old content");
    EXPECT_EQ(FilesIn(m_Dir), before);
}
#endif

} // namespace
} // namespace clitest
