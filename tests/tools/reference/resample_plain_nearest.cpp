// The kernel as first written, single-threaded: the oracle of the threaded one.
// Nearest-neighbour resampling. The two paths map positions differently and both
// mappings show in the output: the reduction path steps through the source in
// 16.16 fixed point; the enlargement path places one block per source pixel,
// each one pixel longer than the spacing of the block starts, so later blocks
// overwrite the overlap and no target pixel is left out.

#include "reference/resample_plain.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

void PlainResampleNearest(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                          unsigned char* const* dstRows, int bytesPerPixel) {
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1 || bytesPerPixel < 1)
        return;
    if (sw == dw && sh == dh)
        return;
    const std::size_t bpp = std::size_t(bytesPerPixel);
    const double sx = double(dw) / double(sw);
    const double sy = double(dh) / double(sh);

    if (sx < 1 || sy < 1) {
        // 64-bit steps give the 32-bit results wherever those fit, and stay
        // correct for sources of 32768 pixels or more.
        const std::int64_t stepX = (std::int64_t(sw) * 65536) / dw;
        const std::int64_t stepY = (std::int64_t(sh) * 65536) / dh;
        std::int64_t fy = 0;
        for (int y = 0; y < dh; ++y, fy += stepY) {
            const unsigned char* src = srcRows[fy >> 16];
            unsigned char* dst = dstRows[y];
            std::int64_t fx = 0;
            for (int x = 0; x < dw; ++x, fx += stepX)
                std::memcpy(dst + std::size_t(x) * bpp, src + std::size_t(fx >> 16) * bpp, bpp);
        }
        return;
    }

    // A block never needs to be longer than the target side; the limit only keeps
    // the conversion in range for extreme factors.
    const int repX = static_cast<int>(std::min(sx + 1, double(dw)));
    const int repY = static_cast<int>(std::min(sy + 1, double(dh)));
    const std::size_t rowBytes = std::size_t(dw) * bpp;
    std::vector<unsigned char> buffer(rowBytes, 0);
    for (int ys = 0; ys < sh; ++ys) {
        const int ty = static_cast<int>(ys * sy);
        const unsigned char* src = srcRows[ys];
        for (int xs = 0; xs < sw; ++xs) {
            const int tx = static_cast<int>(xs * sx);
            for (int k = 0; k < repX && tx + k < dw; ++k)
                std::memcpy(&buffer[std::size_t(tx + k) * bpp], src + std::size_t(xs) * bpp, bpp);
        }
        for (int k = 0; k < repY && ty + k < dh; ++k)
            std::memcpy(dstRows[ty + k], buffer.data(), rowBytes);
    }
}
