// Hostile JPEG files made in code: small pictures encoded with libjpeg in a chosen colour
// coding, then patched to lie about their size, repeat their first scan, end early or
// carry corrupt data.
#pragma once

#include <string>

namespace crafted {

enum class Coding { Grey, YCbCr, Rgb, Cmyk, Ycck };

std::string Encode(int width, int height, Coding coding, bool progressive = false);
// Every frame header (SOF0..SOF2) patched to claim width x height.
std::string WithFrameSize(std::string jpeg, int width, int height);
// The first scan repeated until the file holds `scans` scans.
std::string WithScans(const std::string& jpeg, int scans);
// Bytes in the middle of the first scan's data replaced by ones that decode badly.
std::string WithCorruptData(std::string jpeg);

} // namespace crafted
