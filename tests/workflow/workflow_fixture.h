// Fixtures of the workflow tests: pictures drawn in code, JPEG files of them written to a
// scratch folder, and the plain engine sequence the workflow's steps are checked against.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "imagefiles/byte_buffer.h"
#include "imaging/image.h"
#include "testkit/picture_compare.h"
#include "testkit/temp_folder.h"
#include "workflow/positions.h"

namespace JPEG {
class DJpegFixer;
}

namespace wftest {

namespace fs = std::filesystem;
using Picture = std::unique_ptr<rastra::GDIImage>;

// A pattern every kernel and every stage changes visibly, in the given layout.
Picture Pattern(int width, int height, int format = rastra::ifBGR,
                int orientation = rastra::orTopDown);

using testkit::SamePixels;
std::string ReadBytes(const fs::path& file);
// The engine's source planes end to end, to compare two loads.
std::string Planes(const JPEG::DJpegFixer& engine);

// The repair written out step by step, as the desktop program did it before the workflow:
// read, working layout, engine, parameters, run, render into a copy of the source.
Picture PlainRepair(const fs::path& jpeg, const workflow::SliderPositions& p, std::uint32_t seed);

class WorkflowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A JPEG of a synthetic scene whose blocks show, with `exif` in APP1 when given.
    fs::path MakeJpeg(const std::string& name, int width, int height,
                      const rastra::ByteBuffer* exif = nullptr);

    std::unique_ptr<testkit::TempFolder> m_Folder;
    fs::path m_Dir; // m_Folder's path
};

} // namespace wftest
