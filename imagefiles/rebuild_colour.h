// The conversion of upsampled YCbCr rows to RGB pixels as libjpeg does it (jdcolor.c): its
// tables with 16 fraction bits, R = Y + 1.402 Cr, G = Y - 0.34414 Cb - 0.71414 Cr,
// B = Y + 1.772 Cb (Cb and Cr less 128), each clamped to 0 .. 255; a grey row gives R = G = B.
#pragma once

namespace rastra::rebuild {

// width pixels, 3 bytes each, in R, G, B order.
void YccToRgb(const unsigned char* y, const unsigned char* cb, const unsigned char* cr, int width,
              unsigned char* out);
void YccToRgbPortable(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                      int width, unsigned char* out);
void GreyToRgb(const unsigned char* y, int width, unsigned char* out);

} // namespace rastra::rebuild
