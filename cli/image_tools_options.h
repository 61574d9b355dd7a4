// The picture tools of quellmark-cli: median noise reduction and resizing of each
// repaired picture, as the desktop program's median dialog and "Resize and Save as ..."
// do them, and the parsing of their option values.
#pragma once

#include <optional>
#include <string>

#include "workflow/picture_tools.h"

namespace cli {

// The largest side "--resize" accepts and the median radii, as the desktop program offers.
using workflow::kMaxMedianRadius;
using workflow::kMaxResizeSide;
using workflow::kMinMedianRadius;

// What to do to a repaired picture before it is saved: the median first, then the resize.
using ImageTools = workflow::PictureTools;

// "WxH" (or "WXH") with two whole decimal numbers of 1..kMaxResizeSide, nothing else.
bool ParseResizeSize(const std::string& text, int& width, int& height);
// "nearest", "bilinear" or "bicubic".
std::optional<int> ParseResampleMethod(const std::string& text);
// "square", "round", "x" or "plus".
std::optional<unsigned char> ParseMedianShape(const std::string& text);

} // namespace cli
