// The plain stages: the straightforward code each fast stage of the engine must match
// byte for byte. Kept simple on purpose; speed does not matter here.
#include "reference/plain_stages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/deblock_edges.h"
#include "engine/smooth_blocks.h"

namespace reference {

using JPEG::BlockTypeEnum;
using JPEG::StageContext;
// The per-line and per-block rules are the engine's own plain functions; what is written out
// here is the plain order of lines, blocks and pixels around them.
using JPEG::BlockSigma;
using JPEG::EdgeFlatness;
using JPEG::StrongEdgeFilter;
using JPEG::WeakEdgeFilter;

void SelectiveSmooth(const StageContext& context, double threshold, const unsigned char* input,
                     unsigned char* output, int x0, int y0, int x1, int y1) {
    const int W = context.PaddedWidth;
    const int H = context.PaddedHeight;
    x0 = std::max(x0, 1);
    y0 = std::max(y0, 1);
    x1 = std::min(x1, W - 1);
    y1 = std::min(y1, H - 1);
    const long long offsets[9] = {-W - 1, -W, -W + 1, -1, 0, 1, W - 1, W, W + 1};

    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const int px = x - 1;
            const int type = context.BlockClassAt(px / 8 - 1, y / 8 - 1);
            // Factor 1.5 flat, 1.0 textured, 0.5 detailed, 0 outside the grid.
            const int thr = static_cast<int>(threshold * (1.5 - 0.5 * type));
            const long long p = static_cast<long long>(y) * W + px;
            const int c = input[p];
            if (thr <= 0) {
                output[p] = static_cast<unsigned char>(c);
                continue;
            }
            int sum = 0, count = 0;
            for (long long offset : offsets) {
                const int v = input[p + offset];
                const int weight = std::abs(v - c) < thr ? 5 : 1;
                sum += weight * v;
                count += weight;
            }
            const int q = sum / count;
            output[p] = static_cast<unsigned char>((c * 0.5 + q) * 2.0 / 3.0 + 0.5);
        }
        context.ReportProgress(1);
    }
}

namespace {

// Line strength from the larger class of the two blocks the line joins: only flat/flat.
double LineStrength(const StageContext& context, double strength, int c0, int r0, int c1, int r1) {
    const int t = std::max(context.BlockClassAt(c0, r0), context.BlockClassAt(c1, r1));
    return t > 0 ? 0.0 : strength * 0.5;
}

// Filters one 16-sample line a (flatness judged on flat) into b; true when a filter ran.
bool FilterLine(const double flat[16], const double a[16], double b[16], double s) {
    const int f = EdgeFlatness(flat, s * 0.5);
    bool ok = false;
    if (f > 7)
        ok = StrongEdgeFilter(a, b, s);
    if (!ok)
        ok = WeakEdgeFilter(a, b, 2 * s);
    return ok;
}

} // namespace

void DeblockEdges(const StageContext& context, double strength, const unsigned char* test,
                  unsigned char* filter, int x0, int y0, int x1, int y1) {
    const int W = context.PaddedWidth;
    const int H = context.PaddedHeight;
    x0 = std::max(x0, 8);
    y0 = std::max(y0, 8);
    x1 = std::min(x1, W - 8);
    y1 = std::min(y1, H - 8);
    const int xs = x0 / 8 * 8, xe = x1 / 8 * 8;
    const int ys = y0 / 8 * 8, ye = y1 / 8 * 8;
    double a[16], b[16];

    for (int e = xs; e <= xe; e += 8) {
        for (int y = y0; y <= y1; ++y) {
            const double s =
                LineStrength(context, strength, e / 8 - 1, y / 8 - 1, e / 8 - 2, y / 8 - 1);
            if (s < 1)
                continue;
            const long long base = static_cast<long long>(y) * W + (e - 8);
            for (int k = 0; k < 16; ++k)
                a[k] = b[k] = test[base + k];
            if (FilterLine(a, a, b, s)) {
                for (int k = 4; k <= 11; ++k)
                    filter[base + k] = static_cast<unsigned char>(b[k] + 0.5);
            }
        }
        context.ReportProgress(2);
    }

    double flat[16];
    for (int e = ys; e <= ye; e += 8) {
        for (int x = x0; x <= x1; ++x) {
            const double s =
                LineStrength(context, strength, x / 8 - 1, e / 8 - 1, x / 8 - 1, e / 8 - 2);
            if (s < 1)
                continue;
            const long long base = static_cast<long long>(e - 8) * W + x;
            for (int k = 0; k < 16; ++k) {
                flat[k] = test[base + k * static_cast<long long>(W)];
                a[k] = b[k] = filter[base + k * static_cast<long long>(W)];
            }
            if (FilterLine(flat, a, b, s)) {
                for (int k = 4; k <= 11; ++k)
                    filter[base + k * static_cast<long long>(W)] =
                        static_cast<unsigned char>(b[k] + 0.5);
            }
        }
        context.ReportProgress(2);
    }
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

} // namespace reference
