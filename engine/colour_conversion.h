#pragma once

// The engine's conversion between 8-bit R, G, B and its Cb, Cr, Y planes. Not the JFIF
// conversion: the forward matrix is rounded, and the inverse keeps only the chroma terms.

namespace JPEG {

struct YCbCr {
    unsigned char Cb, Cr, Y;
};
struct Rgb {
    unsigned char R, G, B;
};

YCbCr RgbToYCbCr(unsigned char r, unsigned char g, unsigned char b);
// RgbToYCbCr over count pixels of 3 bytes (B, G, R when bgr, else R, G, B) into three
// rows of the planes.
void RgbRowToYCbCr(const unsigned char* pixels, bool bgr, int count, unsigned char* cb,
                   unsigned char* cr, unsigned char* y);
// The same without the wider vectors RgbRowToYCbCr uses where the processor has them.
void RgbRowToYCbCrPortable(const unsigned char* pixels, bool bgr, int count, unsigned char* cb,
                           unsigned char* cr, unsigned char* y);
// Folds count pixels of 3 bytes into the smallest and largest value of each byte position
// 0, 1, 2 of a pixel.
void RowByteBounds(const unsigned char* pixels, int count, unsigned char minimum[3],
                   unsigned char maximum[3]);
Rgb YCbCrToRgb(unsigned char cb, unsigned char cr, unsigned char y);

} // namespace JPEG
