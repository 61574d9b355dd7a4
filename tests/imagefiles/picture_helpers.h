// Pictures for the image-file tests: the test kit's pattern pictures in any layout, and
// their lines read back from the top whatever the row order.
#pragma once

#include <vector>

#include "imaging/image.h"
#include "testkit/picture_compare.h"
#include "testkit/test_pictures.h"

namespace fixtures {

// Creates the picture filled with the test pattern (testkit::MakePatternPicture).
inline void MakePicture(rastra::Image& image, int width, int height, int format, int orientation,
                        int sampleType = rastra::st8) {
    testkit::MakePatternPicture(image, width, height, format, orientation, sampleType);
}

// The row holding line y counted from the top.
inline const unsigned char* LineFromTop(const rastra::Image& image, int y) {
    return image.LineFromTop(y);
}

using testkit::LinesFromTop;

} // namespace fixtures
