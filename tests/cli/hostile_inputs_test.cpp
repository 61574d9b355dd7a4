// Files that lie, end early or are no JPEG at all, run through the real tool: each is
// refused (or, when damaged, repaired and reported) with its own reason in one line
// naming the file, at once and within a small memory bound, whatever the thread count.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "cli_test_support.h"
#include "crafted_jpeg.h"

namespace {

using clitest::CliTest;
namespace fs = clitest::fs;
using clitest::fs::path;
using crafted::Coding;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long kMemoryBoundKb = 400 * 1024; // the sanitizer's shadow memory comes on top
#else
constexpr long kMemoryBoundKb = 50 * 1024;
#endif

struct Measured {
    clitest::RunResult Run;
    long PeakKb = 0; // the largest resident size of the tool or any of its workers
    double Seconds = 0;
};

// Runs the tool in a child of our own, so its resource use (the workers' included) is
// read from that child alone.
Measured RunMeasured(const std::vector<std::string>& args) {
    Measured m;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return m;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        const clitest::RunResult r = clitest::RunTool(QUELLMARK_CLI, args);
        std::ostringstream out;
        out << r.Exit << '\n' << r.Err;
        const std::string text = out.str();
        if (write(pipeFds[1], text.data(), text.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.PeakKb = usage.ru_maxrss;
    const std::size_t nl = text.find('\n');
    m.Run.Exit = std::atoi(text.substr(0, nl).c_str());
    m.Run.Err = nl == std::string::npos ? "" : text.substr(nl + 1);
    return m;
}

std::string Bmp() {
    std::string b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    return b;
}

TEST_F(CliTest, EveryRefusalNamesItsFileAndItsReason) {
    const std::string jpeg = crafted::Encode(48, 40, Coding::YCbCr);
    const struct {
        const char* name;
        std::string file;
        const char* reason;
    } cases[] = {
        {"empty.jpg", "", "empty file"},
        {"text.jpg", "hello, world\n", "not a JPEG file"},
        {"png.jpg", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", "not a JPEG file: it is a PNG file"},
        {"bmp.jpg", Bmp(), "not a JPEG file: it is a BMP file"},
        {"gif.jpg", "GIF89a\1\0\1\0", "not a JPEG file: it is a GIF file"},
        {"webp.jpg", std::string("RIFF\0\0\0\0WEBPVP8 ", 16), "not a JPEG file: it is a WebP file"},
        {"tiff.jpg", std::string("II*\0\10\0\0\0", 8), "not a JPEG file: it is a TIFF file"},
        {"soi.jpg", "\xFF\xD8", "truncated"},
        {"header.jpg", jpeg.substr(0, 100), "truncated"},
        {"cmyk.jpg", crafted::Encode(16, 16, Coding::Cmyk), "CMYK JPEG files are not supported"},
        {"ycck.jpg", crafted::Encode(16, 16, Coding::Ycck), "CMYK JPEG files are not supported"},
        {"rgb.jpg", crafted::Encode(16, 16, Coding::Rgb), "RGB-coded JPEG files are not supported"},
        {"huge.jpg", crafted::WithFrameSize(jpeg, 65500, 65500),
         "picture too large (65500 x 65500, limit 153 megapixels)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const path input = m_Dir / c.name;
        clitest::WriteBytes(input, c.file);
        const clitest::RunResult r = clitest::RunTool(QUELLMARK_CLI, {"-q", input.string()});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Err, "quellmark-cli: " + input.string() + ": " + c.reason + "\n");
        EXPECT_FALSE(exists(m_Dir / (input.stem().string() + ".repaired.png")));
    }
}

// Frames claiming 18000^2 and 65500^2 pixels on a file of a few hundred bytes, baseline and
// progressive (whose coefficients the decoder would hold for the whole picture), and a
// file of 20000 scans: each refused at once, with every thread count.
TEST_F(CliTest, ClaimsBeyondTheBudgetCostNeitherMemoryNorTime) {
    const std::string baseline = crafted::Encode(48, 40, Coding::YCbCr);
    const std::string progressive = crafted::Encode(48, 40, Coding::YCbCr, true);
    const struct {
        const char* name;
        std::string file;
        std::vector<std::string> options;
        const char* reason;
        long memoryKb = kMemoryBoundKb;
    } cases[] = {
        {"18000.jpg",
         crafted::WithFrameSize(baseline, 18000, 18000),
         {},
         "picture too large (18000 x 18000, limit 153 megapixels)"},
        {"65500.jpg",
         crafted::WithFrameSize(baseline, 65500, 65500),
         {},
         "picture too large (65500 x 65500, limit 153 megapixels)"},
        {"65500p.jpg",
         crafted::WithFrameSize(progressive, 65500, 65500),
         {},
         "picture too large (65500 x 65500, limit 153 megapixels)"},
        {"10000.jpg",
         crafted::WithFrameSize(progressive, 10000, 10000),
         {"--max-megapixels", "99"},
         "picture too large (10000 x 10000, limit 99 megapixels)"},
        {"scans.jpg",
         crafted::WithScans(crafted::WithFrameSize(progressive, 4000, 4000), 20000),
         {},
         "too many scans (20000, limit 500)",
         // within the budget: the decoder and the statistics each hold the coefficients of
         // 16 megapixels (48 MB) until the 501st scan stops them
         kMemoryBoundKb + 2 * 48 * 1024},
    };
    for (const auto& c : cases) {
        const path input = m_Dir / c.name;
        clitest::WriteBytes(input, c.file);
        for (const char* threads : {"1", "8"}) {
            SCOPED_TRACE(std::string(c.name) + " with threads " + threads);
            std::vector<std::string> args = c.options;
            args.insert(args.end(), {"-q", "--threads", threads, input.string()});
            const Measured m = RunMeasured(args);
            EXPECT_EQ(m.Run.Exit, 1);
            EXPECT_EQ(m.Run.Err, "quellmark-cli: " + input.string() + ": " + c.reason + "\n");
            EXPECT_LT(m.PeakKb, c.memoryKb);
            EXPECT_LT(m.Seconds, 5.0); // refused at the header; generous for a loaded machine
        }
    }
}

// The repair goes on as far as the data decodes and the result is written, but the file
// counts as failed and the line says what was wrong.
TEST_F(CliTest, DamagedDataIsRepairedWrittenAndReportedAsAFailure) {
    const std::string jpeg = crafted::Encode(64, 48, Coding::YCbCr);
    const struct {
        const char* name;
        std::string file;
        const char* reason;
    } cases[] = {
        {"cut.jpg", jpeg.substr(0, jpeg.size() * 2 / 3), "damaged JPEG: truncated"},
        {"corrupt.jpg", crafted::WithCorruptData(jpeg),
         "damaged JPEG: corrupt JPEG data: premature end of data segment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const path input = m_Dir / c.name;
        clitest::WriteBytes(input, c.file);
        const clitest::RunResult r = clitest::RunTool(QUELLMARK_CLI, {"-q", input.string()});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Err, "quellmark-cli: " + input.string() + ": " + c.reason + "\n");
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;
        EXPECT_TRUE(clitest::DecodeRgb(m_Dir / (input.stem().string() + ".repaired.png"), width,
                                       height, rgb));
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);
    }
}

TEST_F(CliTest, ABatchReportsEachBadFileAndRepairsTheRest) {
    const path good = MakeSample("good.jpg");
    const path empty = m_Dir / "empty.jpg";
    clitest::WriteBytes(empty, "");
    const clitest::RunResult r =
        clitest::RunTool(QUELLMARK_CLI, {"-q", "-j", "2", empty.string(), good.string()});
    EXPECT_EQ(r.Exit, 1);
    EXPECT_EQ(r.Err, "quellmark-cli: " + empty.string() + ": empty file\n");
    EXPECT_TRUE(exists(m_Dir / "good.repaired.png"));
}

// The write's reason is the system's: a file-size limit stops each writer part way (as a
// full disk would), no temporary file is left and no codec message of its own is printed.
TEST_F(CliTest, AFailedWriteSaysWhyAndLeavesNothing) {
    const path input = MakeSample("photo.jpg", 320, 240, 60);
    fs::create_directory(m_Dir / "out");
    for (const char* format : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(format);
        const path output = m_Dir / "out" / (std::string("photo.") + format);
        // Run under a 4 KB file-size limit, with SIGXFSZ ignored so the write fails with EFBIG.
        const std::string command = "ulimit -f 8 && trap '' XFSZ && exec '" +
                                    std::string(QUELLMARK_CLI) + "' -q -f " + format + " -o '" +
                                    output.string() + "' '" + input.string() + "'";
        const clitest::RunResult r = clitest::RunTool("/bin/sh", {"-c", command});
        EXPECT_EQ(r.Exit, 1);
        EXPECT_EQ(r.Err, "quellmark-cli: " + input.string() + ": cannot write " + output.string() +
                             ": File too large\n");
        EXPECT_TRUE(fs::is_empty(m_Dir / "out"));
    }
}

} // namespace
