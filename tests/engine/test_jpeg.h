#pragma once

// The engine tests' older names for the test kit's JPEG encoder, temporary paths and file
// bytes; new tests use the testkit names.

#include <string>
#include <vector>

#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/temp_folder.h"

namespace enginetest {

using testkit::JpegRecipe;
using testkit::TempPath;
using testkit::WriteJpeg;

inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    return testkit::ReadFile(path);
}
inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    testkit::WriteFile(path, bytes);
}

} // namespace enginetest
