// Helpers of the command-line tests: running the real executables, a scratch directory per
// test, and reading back what they wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "imagefiles/byte_buffer.h"
#include "imaging/image.h"
#include "testkit/file_bytes.h"
#include "testkit/picture_compare.h"
#include "testkit/temp_folder.h"

namespace clitest {

namespace fs = std::filesystem;

struct RunResult {
    int Exit = -1; // exit status, or 128 + signal
    std::string Out, Err;
};

// Runs `program` with `args`, standard output and error captured.
RunResult RunTool(const std::string& program, const std::vector<std::string>& args);

// Runs a shell command line: "$0" is quellmark-cli, "$1" the folder `dir` (also its TMPDIR,
// which must exist, and its working folder), so redirections and pipes can be written as a
// user would.
RunResult Shell(const fs::path& dir, const std::string& script);

std::string ReadBytes(const fs::path& file);
void WriteBytes(const fs::path& file, const std::string& bytes);

// Payloads of the file's APP1 segments, in file order, and the marker codes of all
// segments up to the first SOS.
std::vector<std::string> App1Payloads(const std::string& jpeg);
std::vector<int> MarkersBeforeScan(const std::string& jpeg);

// Decodes a file through the loader into R, G, B bytes, top line first; false if unreadable.
bool DecodeRgb(const fs::path& file, int& width, int& height, std::vector<unsigned char>& rgb);
// The pixels of an ifBGR or ifRGB picture as R, G, B bytes, top line first.
using testkit::PictureRgb;

struct Positions {
    int Blotch, Artifacts, Contrast, Crispness;
};

// The repair as the desktop program does it after opening a file, through the workflow's
// steps as the desktop calls them: open in the working layout, repair into a copy.
void RepairDirectly(const fs::path& file, Positions p, std::uint32_t seed, rastra::GDIImage& result,
                    rastra::ByteBuffer* exif = nullptr);

// A scratch directory under the system's temporary directory, removed afterwards.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes a sample JPEG with quellmark-make-sample.
    fs::path MakeSample(const std::string& name, int width = 48, int height = 40, int quality = 12);

    std::unique_ptr<testkit::TempFolder> m_Folder;
    fs::path m_Dir; // m_Folder's path
};

} // namespace clitest
