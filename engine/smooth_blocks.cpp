// Stage 3. Blocks are visited in padded block units from x0 / 8 to x1 / 8 inclusive; the
// last block row and column keep only the part inside the picture (possibly nothing). Every
// block not smoothed is copied, so the stage always carries stage 2's output into the work
// plane. Window reads reach at most 3 pixels beyond a block, inside the 8-pixel border.
//
// Bands of block rows go to the thread team (input and output are different planes). A run
// needs at most nine kernels, one per spread, made once per band. Each band is walked down
// its block columns, so that blocks one above the other sharing a kernel go to the float
// estimate together and share the window rows they overlap in.
#include "engine/smooth_blocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/smooth_certified.h"
#include "engine/smooth_kernel.h"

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

using smoothing::CertifiedFor;
using smoothing::Kernel;
using smoothing::KernelCache;
using smoothing::kMaxRadius;
using smoothing::kMaxStack;
using smoothing::MakeKernel;
using smoothing::StackCertified;

constexpr int kTile = 8 + 2 * kMaxRadius; // a block and its widest window margin
constexpr int kBandBlockRows = 4;
// How far ahead of a block column SmoothBlocks asks for the cache lines it will read.
constexpr int kPrefetchAhead = 256;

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

// Whether a whole block at column originX may take the certified path: the sixteen bytes
// of each window row from column -R lie inside the plane.
bool WindowFits(long long W, int originX, const Kernel& kernel) {
    return originX - kernel.radius + 16 <= W;
}

// Any rows x columns area, in tiles of at most 8 x 8; whole tiles in columns of up to
// kMaxStack.
void SmoothArea(const unsigned char* input, unsigned char* output, long long W, int originX,
                int originY, int rows, int columns, const Kernel& kernel, int strength) {
    const StackCertified certified = CertifiedFor(kernel, strength);
    for (int x = 0; x < columns; x += 8) {
        const int tileColumns = std::min(8, columns - x);
        for (int y = 0; y < rows;) {
            const int tileRows = std::min(8, rows - y);
            if (kernel.keepsValues) {
                CopyTile(input, output, W, originX + x, originY + y, tileRows, tileColumns);
                y += 8;
            } else if (certified && tileRows == 8 && tileColumns == 8 &&
                       WindowFits(W, originX + x, kernel)) {
                const int blocks = std::min(kMaxStack, (rows - y) / 8);
                certified(input, output, W, originX + x, originY + y, blocks, kernel, strength);
                y += 8 * blocks;
            } else {
                SmoothTile(input, output, W, originX + x, originY + y, tileRows, tileColumns,
                           kernel, strength);
                y += 8;
            }
        }
    }
}

// The kernel of each block class and count, null where the block is copied; the kernels
// of flat counts 0..7 and of the busy classes found once. BlockSigma gives at most nine
// spreads, which the cache holds without reusing a slot, so the kernels stay in place.
class BlockKernels {
public:
    const Kernel* For(BlockTypeEnum type, int count) {
        int slot = -1;
        if (type == Flat && count >= 0 && count <= 7)
            slot = count;
        else if (type == Textured || type == Detailed)
            slot = 8;
        if (slot < 0)
            return Lookup(type, count);
        if (!m_bKnown[slot]) {
            m_pKernels[slot] = Lookup(type, count);
            m_bKnown[slot] = true;
        }
        return m_pKernels[slot];
    }

private:
    const Kernel* Lookup(BlockTypeEnum type, int count) {
        const double sigma = BlockSigma(type, count);
        if (sigma < 0.1)
            return nullptr;
        return &m_Cache.Get(sigma, static_cast<int>(std::ceil(2 * sigma)));
    }

    KernelCache m_Cache;
    const Kernel* m_pKernels[9] = {};
    bool m_bKnown[9] = {};
};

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
        BlockKernels kernels;
        const int begin = firstBlockRow + first, end = firstBlockRow + last;
        if (!smoothing) {
            // Every block is copied: one span per pixel row.
            const int right = std::min(x1 / 8 * 8 + 8, W - 8);
            for (int by = begin; by < end; ++by) {
                const int rows = by * 8 + 8 < H - 8 ? 8 : H - 8 - by * 8;
                if (right > x0 / 8 * 8)
                    CopyTile(input, output, W, x0 / 8 * 8, by * 8, rows, right - x0 / 8 * 8);
            }
            return;
        }
        // The band's kernels, block by block (null where the block is copied).
        const Kernel* blockKernels[kBandBlockRows];
        auto rowsOf = [&](int by) { return by * 8 + 8 < H - 8 ? 8 : H - 8 - by * 8; };
        for (int bx = x0 / 8; bx <= x1 / 8; ++bx) {
            const int columns = bx * 8 + 8 < W - 8 ? 8 : W - 8 - bx * 8;
            if (bx % 8 == 0) {
                // The walk down the columns reads some forty rows far apart, each cache line
                // for eight block columns: ask for the lines four ahead, to read and write.
                const long long ahead = std::min<long long>(bx * 8 + kPrefetchAhead, W - 1);
                const int bottom = std::min(end * 8 + kMaxRadius, H);
                for (int y = begin * 8 - kMaxRadius; y < bottom; ++y)
                    __builtin_prefetch(input + y * static_cast<long long>(W) + ahead);
                for (int y = begin * 8; y < std::min(end * 8, H); ++y)
                    __builtin_prefetch(output + y * static_cast<long long>(W) + ahead, 1);
            }
            for (int by = begin; by < end; ++by) {
                int count = 0;
                const BlockTypeEnum type = context.BlockClassAt(bx - 1, by - 1, &count);
                blockKernels[by - begin] = kernels.For(type, count);
            }
            // Down the column: blocks in a row that share a kernel and may take the
            // certified path go to it together.
            for (int by = begin; by < end;) {
                const int rows = rowsOf(by);
                const Kernel* kernel = blockKernels[by - begin];
                if (kernel == nullptr) {
                    CopyTile(input, output, W, bx * 8, by * 8, rows, columns);
                    ++by;
                    continue;
                }
                const StackCertified certified = kernel->keepsValues || rows != 8 || columns != 8 ||
                                                         !WindowFits(W, bx * 8, *kernel)
                                                     ? nullptr
                                                     : CertifiedFor(*kernel, k);
                if (certified == nullptr) {
                    SmoothArea(input, output, W, bx * 8, by * 8, rows, columns, *kernel, k);
                    ++by;
                    continue;
                }
                int blocks = 1;
                while (blocks < kMaxStack && by + blocks < end &&
                       blockKernels[by + blocks - begin] == kernel && rowsOf(by + blocks) == 8)
                    ++blocks;
                certified(input, output, W, bx * 8, by * 8, blocks, *kernel, k);
                by += blocks;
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
