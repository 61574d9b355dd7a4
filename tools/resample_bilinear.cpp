// Bilinear resampling in 15-bit fixed point. The mapping is anchored at the
// top-left corner and steps by (source side - 1) / target side, so the last target
// pixel lands short of the last source pixel and the right and lower neighbours
// always exist (a one-pixel side uses its only pixel twice).

#include "tools/resample.h"

#include <cstdint>

#include "tools/resample_bands.h"

void ResampleBilinear(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                      unsigned char* const* dstRows, int bytesPerPixel, int threads) {
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1 || bytesPerPixel < 1)
        return;
    // 64-bit positions: the same values as 32-bit ones inside their range.
    const std::int64_t stepX = (std::int64_t(sw - 1) * 32768) / dw;
    const std::int64_t stepY = (std::int64_t(sh - 1) * 32768) / dh;
    const std::size_t bpp = std::size_t(bytesPerPixel);
    const std::size_t nextPixel = sw > 1 ? bpp : 0;

    // Row y's position is y steps from the top, whichever thread computes it.
    const auto rows = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::int64_t fy = std::int64_t(y) * stepY;
            const std::int64_t iy = fy >> 15;
            const unsigned char* upper = srcRows[iy];
            const unsigned char* lower = srcRows[sh > 1 ? iy + 1 : iy];
            const int wy = static_cast<int>(fy & 0x7FFF);
            const int vy = 32768 - wy;
            unsigned char* dst = dstRows[y];
            std::int64_t fx = 0;
            for (int x = 0; x < dw; ++x, fx += stepX) {
                const std::size_t ix = std::size_t(fx >> 15) * bpp;
                const int wx = static_cast<int>(fx & 0x7FFF);
                const int w01 = (wx * vy) >> 15;
                const int w00 = vy - w01;
                const int w11 = (wx * wy) >> 15;
                const int w10 = wy - w11;
                const unsigned char* p0 = upper + ix;
                const unsigned char* p1 = lower + ix;
                unsigned char* out = dst + std::size_t(x) * bpp;
                // The four weights add up to 32768, so the result stays within 0..255.
                for (std::size_t c = 0; c < bpp; ++c)
                    out[c] = static_cast<unsigned char>((p0[c] * w00 + p0[c + nextPixel] * w01 +
                                                         p1[c] * w10 + p1[c + nextPixel] * w11) >>
                                                        15);
            }
        }
    };
    tools::ForEachRowBand(dh, kResampleBand, tools::ToolThreads(threads, dh, kResampleBand), rows);
}
