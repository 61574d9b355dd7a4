// A small but valid EXIF block for the sample photos: the payload of an APP1 segment
// ("Exif" header, little-endian TIFF header, one IFD with a description, the orientation
// and the software name), so that keeping EXIF in saved files can be tried and tested.
#pragma once

#include <string>
#include <vector>

namespace sample {

std::vector<unsigned char> BuildSampleExif(const std::string& description);

inline constexpr const char* kSampleSoftware = "Quellmark sample";

} // namespace sample
