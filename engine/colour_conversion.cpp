// Every conversion to a byte truncates toward zero; "+ 0.5" before truncating rounds.
#include "engine/colour_conversion.h"

#include <cstddef>

namespace JPEG {

namespace {
unsigned char ClampByte(int v) {
    if (v < 0)
        return 0;
    if (v > 255)
        return 255;
    return static_cast<unsigned char>(v);
}

// Inline so that the row conversion below runs the very same expressions.
inline YCbCr Forward(unsigned char r, unsigned char g, unsigned char b) {
    const double R = r, G = g, B = b;
    const int y = static_cast<int>(0.299 * R + 0.587 * G + 0.114 * B + 0.5);
    if (y == 0)
        return {128, 128, 0};
    // The rounded matrix can reach 256 (pure blue, pure red) but never goes below 0.
    const int cb = static_cast<int>(-0.169 * R - 0.332 * G + 0.5 * B + 128.0 + 0.5);
    const int cr = static_cast<int>(0.5 * R - 0.419 * G - 0.0813 * B + 128.0 + 0.5);
    return {ClampByte(cb), ClampByte(cr), ClampByte(y)};
}

} // namespace

YCbCr RgbToYCbCr(unsigned char r, unsigned char g, unsigned char b) {
    return Forward(r, g, b);
}

void RgbRowToYCbCr(const unsigned char* pixels, bool bgr, int count, unsigned char* cb,
                   unsigned char* cr, unsigned char* y) {
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    for (int x = 0; x < count; ++x) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(x);
        const YCbCr v = Forward(p[red], p[1], p[blue]);
        cb[x] = v.Cb;
        cr[x] = v.Cr;
        y[x] = v.Y;
    }
}

Rgb YCbCrToRgb(unsigned char cb, unsigned char cr, unsigned char y) {
    const double Y = y;
    const double b = static_cast<double>(cb) - 128.0;
    const double r = static_cast<double>(cr) - 128.0;
    const int R = static_cast<int>(Y + 1.4016873062438 * r + 0.5);
    const int G = static_cast<int>(Y - 0.34395672428137 * b - 0.71392360879057 * r + 0.5);
    const int B = static_cast<int>(Y + 1.7715513954998 * b + 0.5);
    return {ClampByte(R), ClampByte(G), ClampByte(B)};
}

} // namespace JPEG
