// Pictures compared the way the tests need: by their lines from the top whatever the row
// order, by their colours whatever the byte order, pixel for pixel.
#pragma once

#include <vector>

#include "imaging/image.h"
#include "testkit/file_bytes.h"

namespace testkit {

// Every line from the top, each the row's content bytes without padding.
std::vector<Bytes> LinesFromTop(const rastra::Image& image);

// The pixels of an ifBGR or ifRGB picture as R, G, B bytes, top line first.
Bytes PictureRgb(const rastra::Image& image);

// True when both pictures have the same geometry, layout and row order and every content
// byte of every line is equal.
bool SamePixels(const rastra::Image& a, const rastra::Image& b);

} // namespace testkit
