#include "cli_test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/jpeg_fixer.h"
#include "imagefiles/image_loader.h"
#include "workflow/open_picture.h"
#include "workflow/repair.h"

namespace clitest {

RunResult RunTool(const std::string& program, const std::vector<std::string>& args) {
    // Capture through files rather than pipes: nothing can block however much is written.
    std::string base = (fs::temp_directory_path() / "quellmark-cli-run-XXXXXX").string();
    const int anchor = mkstemp(base.data());
    const std::string out = base + ".out", err = base + ".err";

    std::vector<std::string> argvStore{program};
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    RunResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0)
            _exit(126);
        dup2(o, STDOUT_FILENO);
        dup2(e, STDERR_FILENO);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
        result.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.Out = ReadBytes(out);
    result.Err = ReadBytes(err);
    fs::remove(out);
    fs::remove(err);
    if (anchor >= 0) {
        close(anchor);
        fs::remove(base);
    }
    return result;
}

RunResult Shell(const fs::path& dir, const std::string& script) {
    return RunTool("/bin/sh", {"-c", "cd \"$1\" && TMPDIR=\"$1/tmp\" && export TMPDIR && " + script,
                               QUELLMARK_CLI, dir.string()});
}

std::string ReadBytes(const fs::path& file) {
    return testkit::ReadFileString(file.string());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

namespace {

// Walks the marker segments from SOI to the first SOS, calling f(marker, payload).
template <class F> void WalkSegments(const std::string& jpeg, F f) {
    std::size_t at = 2;
    if (jpeg.size() < 2 || static_cast<unsigned char>(jpeg[0]) != 0xFF ||
        static_cast<unsigned char>(jpeg[1]) != 0xD8)
        return;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const int marker = static_cast<unsigned char>(jpeg[at + 1]);
        const std::size_t length =
            static_cast<std::size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
            static_cast<unsigned char>(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            return;
        f(marker, jpeg.substr(at + 4, length - 2));
        if (marker == 0xDA)
            return;
        at += 2 + length;
    }
}

} // namespace

std::vector<std::string> App1Payloads(const std::string& jpeg) {
    std::vector<std::string> payloads;
    WalkSegments(jpeg, [&](int marker, const std::string& payload) {
        if (marker == 0xE1)
            payloads.push_back(payload);
    });
    return payloads;
}

std::vector<int> MarkersBeforeScan(const std::string& jpeg) {
    std::vector<int> markers;
    WalkSegments(jpeg, [&](int marker, const std::string&) { markers.push_back(marker); });
    return markers;
}

bool DecodeRgb(const fs::path& file, int& width, int& height, std::vector<unsigned char>& rgb) {
    // By the content, not the name: the tool may write any format under any name.
    const std::string head = ReadBytes(file).substr(0, 4);
    const int format = head.rfind("BM", 0) == 0         ? rastra::ffBMP
                       : head.rfind("\xFF\xD8", 0) == 0 ? rastra::ffJPEG
                       : head.rfind("\x89PNG", 0) == 0  ? rastra::ffPNG
                                                        : -1;
    rastra::SimpleImageLoader loader;
    rastra::GDIImage picture;
    if (!loader.Load(file.string(), picture, format, false) ||
        (picture.m_nFormat != rastra::ifRGB && picture.m_nFormat != rastra::ifBGR))
        return false;
    width = picture.m_nWidth;
    height = picture.m_nHeight;
    rgb = PictureRgb(picture);
    return true;
}

void RepairDirectly(const fs::path& file, Positions p, std::uint32_t seed, rastra::GDIImage& result,
                    rastra::ByteBuffer* exif) {
    JPEG::DJpegFixer fixer;
    rastra::GDIImage source;
    workflow::Metadata metadata;
    workflow::OpenOptions options;
    options.Format = rastra::ffByName;
    EXPECT_TRUE(workflow::OpenForRepair(file.string(), options, fixer, source, metadata));
    if (exif != nullptr)
        *exif = metadata.App1;
    result.Assign(source);
    workflow::RepairSettings settings;
    settings.Positions = workflow::SliderPositions{p.Blotch, p.Artifacts, p.Contrast, p.Crispness};
    settings.Seed = seed;
    EXPECT_TRUE(workflow::Repair(fixer, settings, result));
}

void CliTest::SetUp() {
    m_Folder = std::make_unique<testkit::TempFolder>();
    m_Dir = m_Folder->Dir();
}

void CliTest::TearDown() {
    m_Folder.reset();
}

fs::path CliTest::MakeSample(const std::string& name, int width, int height, int quality) {
    const fs::path path = m_Dir / name;
    const RunResult r =
        RunTool(QUELLMARK_MAKE_SAMPLE,
                {path.string(), "--size", std::to_string(width) + "x" + std::to_string(height),
                 "--quality", std::to_string(quality)});
    EXPECT_EQ(r.Exit, 0) << r.Err;
    return path;
}

} // namespace clitest
