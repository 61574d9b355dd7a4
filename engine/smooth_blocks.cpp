// Stage 3. Blocks are visited in padded block units from x0 / 8 to x1 / 8 inclusive; the
// last block row and column keep only the part inside the picture (possibly nothing). Every
// block not smoothed is copied, so the stage always carries stage 2's output into the work
// plane. Window reads reach at most 3 pixels beyond a block, inside the 8-pixel border.
//
// Bands of block rows go to the thread team (input and output are different planes). A run
// needs at most nine kernels, one per spread, made once per band.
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

namespace {

constexpr int kMaxRadius = 3;
constexpr int kMaxTaps = (2 * kMaxRadius + 1) * (2 * kMaxRadius + 1);
constexpr int kTile = 8 + 2 * kMaxRadius; // a block and its widest window margin
constexpr int kBandBlockRows = 2;

// The weights of one spread in (i, j) order, rows outer: the order every sum follows.
struct Kernel {
    double sigma = -1;
    int radius = 0;
    int taps = 0;
    double weights[kMaxTaps] = {};
    int di[kMaxTaps] = {}, dj[kMaxTaps] = {};
    double sw = 0;            // 0.000001 + the weights, summed in order
    bool keepsValues = false; // every pixel provably keeps its value
};

Kernel MakeKernel(double sigma, int radius) {
    Kernel kernel;
    kernel.sigma = sigma;
    kernel.radius = std::clamp(radius, 0, kMaxRadius);
    const int r = kernel.radius;
    const double denominator = -2.0 * sigma * sigma;
    for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) {
            kernel.weights[kernel.taps] =
                std::exp(static_cast<double>(i * i + j * j) / denominator);
            kernel.di[kernel.taps] = i;
            kernel.dj[kernel.taps] = j;
            ++kernel.taps;
        }
    }
    kernel.sw = 0.000001;
    double others = 0;
    for (int t = 0; t < kernel.taps; ++t) {
        kernel.sw += kernel.weights[t];
        if (kernel.di[t] != 0 || kernel.dj[t] != 0)
            others += kernel.weights[t];
    }
    // The centre weighs exp(0) = 1, so sw >= 1 and the Gaussian mean lies within
    // delta = 255 * (others + 0.000001) of the centre c. Both outputs, trunc(mean + 0.5)
    // and trunc(c (1 - m) + m mean + 0.5) with 0 <= m <= 1, then lie within delta (plus
    // rounding far below 1e-9) of c + 0.5, and truncate to c when delta < 0.49. That holds
    // for the spread 0.2 of busy blocks (delta < 0.004), which therefore need no sums.
    kernel.keepsValues = 255.0 * (others + 0.000001) < 0.49;
    return kernel;
}

// The few kernels a run needs (one per spread: at most nine occur), made on first use.
class KernelCache {
public:
    const Kernel& Get(double sigma, int radius) {
        for (int i = 0; i < m_nCount; ++i) {
            if (m_Kernels[i].sigma == sigma && m_Kernels[i].radius == radius)
                return m_Kernels[i];
        }
        Kernel& slot = m_Kernels[m_nCount < kSlots ? m_nCount++ : kSlots - 1];
        slot = MakeKernel(sigma, radius);
        return slot;
    }

private:
    static constexpr int kSlots = 12;
    Kernel m_Kernels[kSlots];
    int m_nCount = 0;
};

// The plain per-pixel loop of AdaptiveGaussianBlock, vectorised across the pixels of a
// block: every pixel's weighted sum is still formed term by term in kernel order. The
// squared deviations d = sum (c - v)^2 = n^2 c^2 - 2 c sum v + sum v^2 are exact integers,
// formed from box sums of v and v^2.
void SmoothTile(const unsigned char* input, unsigned char* output, long long W, int originX,
                int originY, int rows, int columns, const Kernel& kernel, int strength) {
    const int r = kernel.radius;
    const int n = 2 * r + 1;
    const int span = 8 + 2 * r;
    // The window of the block's pixels; columns and rows past the block's own are zero
    // and only feed outputs that are not stored.
    alignas(64) double v[kTile][kTile + 2] = {};
    int vi[kTile][kTile] = {};
    for (int y = 0; y < rows + 2 * r; ++y) {
        const unsigned char* p = input + (originY - r + y) * W + (originX - r);
        for (int x = 0; x < columns + 2 * r; ++x) {
            vi[y][x] = p[x];
            v[y][x] = p[x];
        }
    }
    // Box sums over the n x n window: rows first, then columns.
    int row1[kTile][8], row2[kTile][8];
    for (int y = 0; y < span; ++y) {
        for (int x = 0; x < 8; ++x) {
            int s1 = 0, s2 = 0;
            for (int j = 0; j < n; ++j) {
                s1 += vi[y][x + j];
                s2 += vi[y][x + j] * vi[y][x + j];
            }
            row1[y][x] = s1;
            row2[y][x] = s2;
        }
    }
    const long long nk = static_cast<long long>(n) * n * strength * strength;
    for (int half = 0; half < rows; half += 4) {
        double swv[4][8] = {};
        for (int t = 0; t < kernel.taps; ++t) {
            const double w = kernel.weights[t];
            const int oy = half + kernel.di[t] + r, ox = kernel.dj[t] + r;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    swv[y][x] += w * v[oy + y][ox + x];
        }
        for (int y = half; y < std::min(rows, half + 4); ++y) {
            unsigned char* out = output + (originY + y) * W + originX;
            for (int x = 0; x < columns; ++x) {
                int s1 = 0, s2 = 0;
                for (int i = 0; i < n; ++i) {
                    s1 += row1[y + i][x];
                    s2 += row2[y + i][x];
                }
                const int c = vi[y + r][x + r];
                const long long d = static_cast<long long>(n) * n * c * c - 2LL * c * s1 + s2;
                const double sum = swv[y - half][x];
                const double m = static_cast<double>(nk) / (static_cast<double>(d) + 1e-15);
                if (m > 1)
                    out[x] = static_cast<unsigned char>(sum / kernel.sw + 0.5);
                else
                    out[x] = static_cast<unsigned char>(c * (1 - m) + (m * sum / kernel.sw + 0.5));
            }
        }
    }
}

void CopyTile(const unsigned char* input, unsigned char* output, long long W, int originX,
              int originY, int rows, int columns) {
    if (columns <= 0)
        return;
    for (int y = 0; y < rows; ++y) {
        const long long p = (originY + y) * W + originX;
        std::memcpy(output + p, input + p, static_cast<std::size_t>(columns));
    }
}

// Any rows x columns area, in tiles of at most 8 x 8.
void SmoothArea(const unsigned char* input, unsigned char* output, long long W, int originX,
                int originY, int rows, int columns, const Kernel& kernel, int strength) {
    for (int y = 0; y < rows; y += 8) {
        for (int x = 0; x < columns; x += 8) {
            const int tileRows = std::min(8, rows - y), tileColumns = std::min(8, columns - x);
            if (kernel.keepsValues)
                CopyTile(input, output, W, originX + x, originY + y, tileRows, tileColumns);
            else
                SmoothTile(input, output, W, originX + x, originY + y, tileRows, tileColumns,
                           kernel, strength);
        }
    }
}

} // namespace

void AdaptiveGaussianBlock(const unsigned char* input, unsigned char* output, int planeWidth,
                           int originX, int originY, int rows, int columns, double sigma,
                           int radius, int strength) {
    SmoothArea(input, output, planeWidth, originX, originY, rows, columns,
               MakeKernel(sigma, radius), strength);
}

void SmoothBlocks(const StageContext& context, double strength, const unsigned char* input,
                  unsigned char* output, int x0, int y0, int x1, int y1) {
    const int W = context.PaddedWidth;
    const int H = context.PaddedHeight;
    x0 = std::max(x0, 8);
    y0 = std::max(y0, 8);
    x1 = std::min(x1, W - 8);
    y1 = std::min(y1, H - 8);
    const int firstBlockRow = y0 / 8, blockRows = y1 / 8 - y0 / 8 + 1;
    if (blockRows <= 0)
        return;
    const bool smoothing = strength >= 1;
    const int k = smoothing ? static_cast<int>(strength) : 0;

    auto work = [&](int first, int last) {
        KernelCache kernels;
        for (int by = firstBlockRow + first; by < firstBlockRow + last; ++by) {
            const int rows = by * 8 + 8 < H - 8 ? 8 : H - 8 - by * 8;
            if (!smoothing) {
                // Every block is copied: one span per pixel row.
                const int end = std::min(x1 / 8 * 8 + 8, W - 8);
                if (end > x0 / 8 * 8)
                    CopyTile(input, output, W, x0 / 8 * 8, by * 8, rows, end - x0 / 8 * 8);
                continue;
            }
            for (int bx = x0 / 8; bx <= x1 / 8; ++bx) {
                const int columns = bx * 8 + 8 < W - 8 ? 8 : W - 8 - bx * 8;
                int count = 0;
                const BlockTypeEnum type = context.BlockClassAt(bx - 1, by - 1, &count);
                const double sigma = BlockSigma(type, count);
                if (sigma < 0.1) {
                    CopyTile(input, output, W, bx * 8, by * 8, rows, columns);
                    continue;
                }
                const int radius = static_cast<int>(std::ceil(2 * sigma));
                SmoothArea(input, output, W, bx * 8, by * 8, rows, columns,
                           kernels.Get(sigma, radius), k);
            }
        }
    };
    auto finished = [&](int first, int last) {
        for (int by = first; by < last && smoothing; ++by)
            context.ReportProgress(5);
    };
    ForEachBand(context.Team, blockRows, kBandBlockRows, work, finished);
}

} // namespace JPEG
