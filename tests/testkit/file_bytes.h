// Whole files as bytes, for fixtures written byte by byte and outputs read back.
#pragma once

#include <string>
#include <vector>

namespace testkit {

using Bytes = std::vector<unsigned char>;

// Throws std::runtime_error when the file cannot be written.
void WriteFile(const std::string& path, const Bytes& bytes);
// Empty when the file cannot be read.
Bytes ReadFile(const std::string& path);
// The same bytes in a string, for tests that compare them with text or search them.
std::string ReadFileString(const std::string& path);

} // namespace testkit
