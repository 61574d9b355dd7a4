// Nearest-neighbour resampling. The two paths map positions differently and both
// mappings show in the output: the reduction path steps through the source in
// 16.16 fixed point; the enlargement path places one block per source pixel,
// each one pixel longer than the spacing of the block starts, so later blocks
// overwrite the overlap and no target pixel is left out.

#include "tools/resample.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/resample_bands.h"

void ResampleNearest(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                     unsigned char* const* dstRows, int bytesPerPixel, int threads) {
    if (dw < 1 || dh < 1 || sw < 1 || sh < 1 || bytesPerPixel < 1)
        return;
    if (sw == dw && sh == dh)
        return;
    const std::size_t bpp = std::size_t(bytesPerPixel);
    const double sx = double(dw) / double(sw);
    const double sy = double(dh) / double(sh);
    const int team = tools::ToolThreads(threads, dh, kResampleBand);

    if (sx < 1 || sy < 1) {
        // 64-bit steps give the 32-bit results wherever those fit, and stay
        // correct for sources of 32768 pixels or more.
        const std::int64_t stepX = (std::int64_t(sw) * 65536) / dw;
        const std::int64_t stepY = (std::int64_t(sh) * 65536) / dh;
        tools::ForEachRowBand(dh, kResampleBand, team, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const unsigned char* src = srcRows[(std::int64_t(y) * stepY) >> 16];
                unsigned char* dst = dstRows[y];
                std::int64_t fx = 0;
                for (int x = 0; x < dw; ++x, fx += stepX)
                    std::memcpy(dst + std::size_t(x) * bpp, src + std::size_t(fx >> 16) * bpp, bpp);
            }
        });
        return;
    }

    // A block never needs to be longer than the target side; the limit only keeps
    // the conversion in range for extreme factors.
    const int repX = static_cast<int>(std::min(sx + 1, double(dw)));
    const int repY = static_cast<int>(std::min(sy + 1, double(dh)));
    const std::size_t rowBytes = std::size_t(dw) * bpp;
    // Source rows are laid out in order and later ones overwrite what earlier ones wrote, so
    // a target row ends up as the last source row whose block of rows reaches it (rows no
    // block reaches stay as they were). Every source row lays out its pixels along the same
    // blocks over a buffer that starts cleared, so the buffer holds the same bytes for a
    // source row whichever rows came before it.
    std::vector<int> lastSource(static_cast<std::size_t>(dh), -1);
    for (int ys = 0; ys < sh; ++ys) {
        const int ty = static_cast<int>(ys * sy);
        for (int k = 0; k < repY && ty + k < dh; ++k)
            lastSource[static_cast<std::size_t>(ty + k)] = ys;
    }
    tools::ForEachRowBand(dh, kResampleBand, team, [&](int y0, int y1) {
        std::vector<unsigned char> buffer(rowBytes, 0);
        int laidOut = -1;
        for (int y = y0; y < y1; ++y) {
            const int ys = lastSource[static_cast<std::size_t>(y)];
            if (ys < 0)
                continue;
            if (ys != laidOut) {
                const unsigned char* src = srcRows[ys];
                for (int xs = 0; xs < sw; ++xs) {
                    const int tx = static_cast<int>(xs * sx);
                    for (int k = 0; k < repX && tx + k < dw; ++k)
                        std::memcpy(&buffer[std::size_t(tx + k) * bpp], src + std::size_t(xs) * bpp,
                                    bpp);
                }
                laidOut = ys;
            }
            std::memcpy(dstRows[y], buffer.data(), rowBytes);
        }
    });
}
