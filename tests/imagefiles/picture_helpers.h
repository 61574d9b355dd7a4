// Pictures for the image-file tests: filled with the fixture pattern in any
// layout, and read back line by line from the top whatever the row order.
#pragma once

#include <vector>

#include "imaging/image.h"

namespace fixtures {

// Creates the picture and fills byte b of each pixel with Pattern(x, y, b),
// y counted from the top; for ifBGR byte b gets Pattern(x, y, 2 - b), so an
// ifBGR and an ifRGB picture made here show the same colours.
void MakePicture(rastra::Image& image, int width, int height, int format, int orientation,
                 int sampleType = rastra::st8);

// The row holding line y counted from the top.
const unsigned char* LineFromTop(const rastra::Image& image, int y);

// Every line from the top, each the row's content without padding.
std::vector<std::vector<unsigned char>> LinesFromTop(const rastra::Image& image);

} // namespace fixtures
