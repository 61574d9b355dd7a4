// Stage 3. Blocks are visited in padded block units from x0 / 8 to x1 / 8 inclusive; the
// last block row and column keep only the part inside the picture (possibly nothing). Every
// block not smoothed is copied, so the stage always carries stage 2's output into the work
// plane. Window reads reach at most 3 pixels beyond a block, inside the 8-pixel border.
#include "engine/smooth_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace JPEG {

double BlockSigma(BlockTypeEnum type, int count) {
    double sigma;
    switch (type) {
    case Flat:
        sigma = (1.0 - count * (1.0 / 7.0)) * 1.3 + 0.2;
        break;
    case Textured:
    case Detailed:
        sigma = 0.2;
        break;
    default:
        sigma = 0.0;
        break;
    }
    if (sigma > 1.5)
        sigma = 1.5;
    return sigma;
}

void AdaptiveGaussianBlock(const unsigned char* input, unsigned char* output, int planeWidth,
                           int originX, int originY, int rows, int columns, double sigma,
                           int radius, int strength) {
    constexpr int kMaxRadius = 3;
    radius = std::clamp(radius, 0, kMaxRadius);
    const int n = 2 * radius + 1;
    const long long W = planeWidth;

    // The kernel in (i, j) order, rows outer; the same order is used for every sum below.
    double weights[(2 * kMaxRadius + 1) * (2 * kMaxRadius + 1)];
    long long offsets[(2 * kMaxRadius + 1) * (2 * kMaxRadius + 1)];
    const double denominator = -2.0 * sigma * sigma;
    int taps = 0;
    for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
            weights[taps] = std::exp(static_cast<double>(i * i + j * j) / denominator);
            offsets[taps] = i * W + j;
            ++taps;
        }
    }
    // The weight sum starts at 0.000001; it is the same for every pixel of the block.
    double sw = 0.000001;
    for (int t = 0; t < taps; ++t)
        sw += weights[t];
    const long long nk = static_cast<long long>(n) * n * strength * strength;

    for (int y = originY; y < originY + rows; ++y) {
        for (int x = originX; x < originX + columns; ++x) {
            const long long p = y * W + x;
            const int c = input[p];
            double swv = 0.0;
            long long d = 0;
            for (int t = 0; t < taps; ++t) {
                const int v = input[p + offsets[t]];
                swv += weights[t] * v;
                d += static_cast<long long>(c - v) * (c - v);
            }
            const double m = static_cast<double>(nk) / (static_cast<double>(d) + 1e-15);
            if (m > 1)
                output[p] = static_cast<unsigned char>(swv / sw + 0.5);
            else
                output[p] = static_cast<unsigned char>(c * (1 - m) + (m * swv / sw + 0.5));
        }
    }
}

void SmoothBlocks(const StageContext& context, double strength, const unsigned char* input,
                  unsigned char* output, int x0, int y0, int x1, int y1) {
    const int W = context.PaddedWidth;
    const int H = context.PaddedHeight;
    x0 = std::max(x0, 8);
    y0 = std::max(y0, 8);
    x1 = std::min(x1, W - 8);
    y1 = std::min(y1, H - 8);

    for (int by = y0 / 8; by <= y1 / 8; ++by) {
        const int rows = by * 8 + 8 < H - 8 ? 8 : H - 8 - by * 8;
        for (int bx = x0 / 8; bx <= x1 / 8; ++bx) {
            const int columns = bx * 8 + 8 < W - 8 ? 8 : W - 8 - bx * 8;
            int count = 0;
            const BlockTypeEnum type = context.BlockClassAt(bx - 1, by - 1, &count);
            const double sigma = BlockSigma(type, count);
            if (strength < 1 || sigma < 0.1) {
                for (int r = 0; r < rows; ++r) {
                    const long long p = static_cast<long long>(by * 8 + r) * W + bx * 8;
                    if (columns > 0)
                        std::memcpy(output + p, input + p, static_cast<std::size_t>(columns));
                }
            } else {
                const int radius = static_cast<int>(std::ceil(2 * sigma));
                const int k = static_cast<int>(strength);
                AdaptiveGaussianBlock(input, output, W, bx * 8, by * 8, rows, columns, sigma,
                                      radius, k);
            }
        }
        if (strength >= 1)
            context.ReportProgress(5);
    }
}

} // namespace JPEG
