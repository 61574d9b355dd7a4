#pragma once

#include <string>
#include <vector>

#include <jpeglib.h>

// Small JPEG files written with libjpeg for the engine tests.

namespace enginetest {

struct JpegSpec {
    int width = 16;
    int height = 16;
    int components = 3;              // samples per pixel in `pixels`
    J_COLOR_SPACE input = JCS_RGB;   // layout of `pixels`
    J_COLOR_SPACE coded = JCS_YCbCr; // colour space written to the file
    int quality = 90;
    bool subsampleChroma = true;        // 2x2 chroma for YCbCr, else 1x1
    bool luminanceTableInSlot1 = false; // component 0 uses table 1, slot 0 left empty
    std::vector<unsigned char> pixels;  // width x height x components; empty: mid grey
};

// Writes the file; false when libjpeg fails.
bool WriteJpeg(const std::string& path, const JpegSpec& spec);

// A fresh path in the system temporary directory for this test process.
std::string TempPath(const std::string& name);

std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace enginetest
