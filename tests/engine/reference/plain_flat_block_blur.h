#pragma once

#include "engine/file_coefficients.h"

namespace rastra {
class Image;
}

// The smoothing of flat blocks written the plain way: every window summed pixel by pixel
// from a copy of the picture. The oracle of JPEG::BlurFlatBlocksRect.

namespace reference {

bool PlainBlurFlatBlocksRect(rastra::Image& picture, const JPEG::FileCoefficients& file, int radius,
                             int x0, int y0, int x1, int y1);

} // namespace reference
