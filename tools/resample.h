// Resampling of 3-byte-per-pixel pictures to a new size by nearest neighbour,
// bilinear or bicubic B-spline. The kernels reach rows through row-address tables,
// read and write exactly width x bytes-per-pixel bytes of each row, and reproduce
// the fixed-point and floating-point mappings bit for bit.
#pragma once

namespace CommonImage {
class RastraImageType;
}

// Method codes, as the indices of the "Stretch Image:" method box.
enum ResampleMethod : int {
    rmNearest = 0,
    rmBilinear = 1,
    rmBicubic = 2,
};

// Fills `target` (already at its new size) from `source`: equal sizes copy the
// pixels, otherwise the kernel named by `method` runs; any other method code,
// an empty or invalid target, or a picture that is not 3 bytes per pixel leaves
// the target untouched. `threads` share the rows of the target in every kernel (0: one
// per available processor); the pixels are the same for any number.
void ResampleImage(CommonImage::RastraImageType& source, CommonImage::RastraImageType& target,
                   int method, int threads = 0);

// Nearest neighbour: 16.16 fixed-point stepping when the target is smaller in
// either direction, overlapping repeated blocks when it is at least as large in
// both. Writes nothing when the sizes are equal or either picture is empty.
void ResampleNearest(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                     unsigned char* const* dstRows, int bytesPerPixel, int threads = 0);

// Bilinear with 15-bit fixed-point weights, anchored at the top-left corner.
void ResampleBilinear(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                      unsigned char* const* dstRows, int bytesPerPixel, int threads = 0);

// Cubic B-spline (approximating, not interpolating) over 3-byte pixels with edge
// pixels repeated. Writes nothing for a source narrower or lower than 2 pixels.
void ResampleBicubic(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                     unsigned char* const* dstRows, int threads = 0);
