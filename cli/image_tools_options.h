// The picture tools of quellmark-cli: median noise reduction and resizing of each
// repaired picture, as the desktop program's median dialog and "Resize and Save as ..."
// do them, and the parsing of their option values.
#pragma once

#include <optional>
#include <string>

namespace cli {

// The largest side "--resize" accepts, the same as the desktop program's resize command.
inline constexpr int kMaxResizeSide = 5000;
// The median radius range of the desktop program's "Radius" track bar.
inline constexpr int kMinMedianRadius = 1;
inline constexpr int kMaxMedianRadius = 10;

// What to do to a repaired picture before it is saved: the median first, then the resize.
struct ImageTools {
    int MedianRadius = 0;          // 0: no median filtering
    unsigned char MedianShape = 3; // a MedianShape code; square by default
    int ResizeWidth = 0;           // 0 (with ResizeHeight 0): keep the size
    int ResizeHeight = 0;
    int ResizeMethod = 2; // a ResampleMethod code; bicubic by default

    bool operator==(const ImageTools&) const = default;
};

// "WxH" (or "WXH") with two whole decimal numbers of 1..kMaxResizeSide, nothing else.
bool ParseResizeSize(const std::string& text, int& width, int& height);
// "nearest", "bilinear" or "bicubic".
std::optional<int> ParseResampleMethod(const std::string& text);
// "square", "round", "x" or "plus".
std::optional<unsigned char> ParseMedianShape(const std::string& text);

} // namespace cli
