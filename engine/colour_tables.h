#pragma once

#include "engine/colour_conversion.h"

// YCbCrToRgb by table lookup, for rendering millions of pixels: red depends only on (Y, Cr)
// and blue only on (Y, Cb), so both come from 64 KiB tables filled by YCbCrToRgb itself;
// green keeps the function's double expression, with its two products looked up.

namespace JPEG {

struct ColourTables {
    unsigned char red[256][256];  // [Y][Cr]
    unsigned char blue[256][256]; // [Y][Cb]
    double greenCb[256];          // 0.34395672428137 x (Cb - 128)
    double greenCr[256];          // 0.71392360879057 x (Cr - 128)

    Rgb Convert(unsigned char cb, unsigned char cr, unsigned char y) const {
        const int g = static_cast<int>(static_cast<double>(y) - greenCb[cb] - greenCr[cr] + 0.5);
        return {red[y][cr],
                g < 0     ? static_cast<unsigned char>(0)
                : g > 255 ? static_cast<unsigned char>(255)
                          : static_cast<unsigned char>(g),
                blue[y][cb]};
    }
};

// Built on first use, shared by every thread afterwards.
const ColourTables& SharedColourTables();

} // namespace JPEG
