// The resampling kernels as first written, on one thread: the threaded kernels must match
// them byte for byte.
#pragma once

void PlainResampleNearest(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                          unsigned char* const* dstRows, int bytesPerPixel);
void PlainResampleBilinear(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                           unsigned char* const* dstRows, int bytesPerPixel);
void PlainResampleBicubic(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                          unsigned char* const* dstRows);
