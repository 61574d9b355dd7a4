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
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/lanes.h"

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
    // The weights as a product w(i, j) = g[i + r] g[j + r], to far better than float's
    // precision (checked when the kernel is made), and 1 / sw, both for the estimates of
    // SmoothTileCertified.
    bool separable = false;
    float g[2 * kMaxRadius + 1] = {};
    float inverseSw = 0;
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

    // w(i, j) = exp((i^2 + j^2) / den) equals exp(i^2 / den) exp(j^2 / den) up to the
    // rounding of a few exponentials: a relative deviation near 1e-16, checked here against
    // a limit (1e-12) that is still nothing beside the float estimates' 1e-6.
    const int n = 2 * r + 1;
    kernel.separable = true;
    for (int t = 0; t < kernel.taps; ++t) {
        const double product =
            kernel.weights[(kernel.di[t] + r) * n + r] * kernel.weights[r * n + kernel.dj[t] + r];
        if (!(std::fabs(product - kernel.weights[t]) <= 1e-12 * kernel.weights[t]))
            kernel.separable = false;
    }
    for (int j = 0; j < n; ++j)
        kernel.g[j] = static_cast<float>(kernel.weights[r * n + j]);
    kernel.inverseSw = static_cast<float>(1.0 / kernel.sw);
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

// One pixel exactly as the plain loop computes it.
unsigned char ExactPixel(const unsigned char* input, long long W, int x, int y,
                         const Kernel& kernel, long long nk) {
    const unsigned char* p = input + y * W + x;
    const int c = p[0];
    double swv = 0;
    long long d = 0;
    for (int t = 0; t < kernel.taps; ++t) {
        const int v = p[kernel.di[t] * W + kernel.dj[t]];
        swv += kernel.weights[t] * v;
        d += static_cast<long long>(c - v) * (c - v);
    }
    const double m = static_cast<double>(nk) / (static_cast<double>(d) + 1e-15);
    if (m > 1)
        return static_cast<unsigned char>(swv / kernel.sw + 0.5);
    return static_cast<unsigned char>(c * (1 - m) + (m * swv / kernel.sw + 0.5));
}

// How far SmoothTileCertified's estimate of a value before truncation may be from the
// plain one: more than ten times the bound worked out there.
constexpr float kCertifiedMargin = 1.0f / 256;

// A whole 8 x 8 block with a separable kernel and n^2 k^2 below 2^24, its window inside the
// plane. Each value the plain loop truncates, trunc(mean + 0.5) or
// trunc(c (1 - m) + m mean + 0.5), is first estimated in float, eight pixels at a time:
// - d from float box sums of v and v^2, rows then columns, and n^2 c^2 - 2 c s1 + s2: every
//   term, partial sum and product is an integer of magnitude below 2^24 (n <= 7, v <= 255),
//   so all of it is exact. For integers the plain test m = nk / (d + 1e-15) > 1 means
//   nk > d: d + 1e-15 rounds to d or just above it, which moves the quotient by far less
//   than its distance from 1 when nk != d, and never above 1 when nk <= d. nk is exact in
//   float as well, so the lanes take the same branch as the plain loop.
// - the Gaussian sum from the separable weights, rows then columns: per output 2n
//   non-negative products, each term passing through at most 2n + 2 <= 16 float roundings
//   (the two weights' own, the two products and the additions after it), so the sum is
//   within 16 x 2^-24 of the exact sum of g_i g_j v relatively; the kernel check puts that
//   within 1e-12 of the plain weights' sum, which the plain double sum matches to 1e-14.
//   (A weight or product below float's normal range adds at most 2^-149 per rounding
//   instead: nothing here.) Times 1 / sw, itself rounded to float, the mean is within
//   18 x 2^-24 relatively, so 2.8e-4 absolutely, of the plain mean (below 255).
// - m = nk / d (d >= nk wherever the blend is taken; d = 0 only with nk = 0, m = 0) is
//   within 2^-24 relatively; the blend c + m (mean - c), + 0.5 and the two margins are five
//   roundings of values below 256 (2^-17 each), and with m's error times |mean - c| <= 255
//   they add below 6e-5.
// The estimate is thus within 3.4e-4 of the plain double value. When the estimate minus
// and plus kCertifiedMargin truncate to the same integer, so does the plain value; the
// other pixels (a few in a thousand, whose value lies near an integer) are computed by
// ExactPixel.
template <int R, bool kWide>
[[gnu::always_inline]] inline void
SmoothTileCertifiedBody(const unsigned char* input, unsigned char* output, long long W, int originX,
                        int originY, const Kernel& kernel, int strength) {
    using lanes::F32x4;
    using lanes::F32x8;
    using lanes::I32x4;
    constexpr int n = 2 * R + 1;
    constexpr int span = 8 + 2 * R;
    // The window as floats, and their squares: sixteen bytes from column -R of each row
    // (the 8 + 2R the window needs, inside the border). Written in full before any is read
    // back at an offset, so that no read waits for a write still on its way.
    alignas(32) float values[span][16], squares[span][16];
    for (int y = 0; y < span; ++y) {
        const unsigned char* p = input + (originY - R + y) * W + (originX - R);
        F32x8 left, right;
        lanes::Load8Float(p, left);
        lanes::Load8Float(p + 8, right);
        std::memcpy(values[y], &left, sizeof left);
        std::memcpy(values[y] + 8, &right, sizeof right);
        left *= left;
        right *= right;
        std::memcpy(squares[y], &left, sizeof left);
        std::memcpy(squares[y] + 8, &right, sizeof right);
    }
    F32x8 gauss[span], box1[span], box2[span];
    for (int y = 0; y < span; ++y) {
        F32x8 sum = {}, s1 = {}, s2 = {};
        for (int j = 0; j < n; ++j) {
            F32x8 v, v2;
            lanes::LoadFloats(values[y] + j, v);
            lanes::LoadFloats(squares[y] + j, v2);
            sum += kernel.g[j] * v;
            s1 += v;
            s2 += v2;
        }
        gauss[y] = sum;
        box1[y] = s1;
        box2[y] = s2;
    }
    const long long nkExact = static_cast<long long>(n) * n * strength * strength;
    const F32x4 nk = F32x4{} + static_cast<float>(nkExact);
    const F32x4 one = F32x4{} + 1.0f;
    constexpr float nn = n * n;
    I32x4 unsure[8][2], anyUnsure = {};
    for (int y = 0; y < 8; ++y) {
        F32x8 sum8 = {}, s18 = {}, s28 = {};
        for (int i = 0; i < n; ++i) {
            sum8 += kernel.g[i] * gauss[y + i];
            s18 += box1[y + i];
            s28 += box2[y + i];
        }
        I32x4 low[2];
        if constexpr (kWide) {
            // The same steps on all eight lanes at once, where registers hold eight.
            using lanes::I32x8;
            F32x8 c;
            lanes::LoadFloats(values[y + R] + R, c);
            const F32x8 d = nn * c * c - 2 * c * s18 + s28;
            const F32x8 mean = sum8 * kernel.inverseSw;
            const F32x8 one8 = F32x8{} + 1.0f, nk8 = F32x8{} + static_cast<float>(nkExact);
            const I32x8 small = d < one8;
            const I32x8 full = nk8 > d;
            const F32x8 divisor = reinterpret_cast<F32x8>((small & reinterpret_cast<I32x8>(one8)) |
                                                          (~small & reinterpret_cast<I32x8>(d)));
            const F32x8 m = nk8 / divisor;
            const F32x8 blend = c + m * (mean - c);
            const F32x8 x = reinterpret_cast<F32x8>((full & reinterpret_cast<I32x8>(mean)) |
                                                    (~full & reinterpret_cast<I32x8>(blend))) +
                            0.5f;
            const I32x8 lower = __builtin_convertvector(x - kCertifiedMargin, I32x8);
            const I32x8 upper = __builtin_convertvector(x + kCertifiedMargin, I32x8);
            const I32x8 differ = lower ^ upper;
            std::memcpy(low, &lower, sizeof low);
            std::memcpy(unsure[y], &differ, sizeof unsure[y]);
            anyUnsure |= unsure[y][0] | unsure[y][1];
            lanes::Store8(output + (originY + y) * W + originX, lanes::Narrow(low[0], low[1]));
            continue;
        }
        // The decision in halves of four lanes: comparisons of eight lanes would be done
        // lane by lane on targets whose registers hold four.
        for (int h = 0; h < 2; ++h) {
            F32x4 sum, s1, s2, c;
            std::memcpy(&sum, reinterpret_cast<const float*>(&sum8) + 4 * h, sizeof sum);
            std::memcpy(&s1, reinterpret_cast<const float*>(&s18) + 4 * h, sizeof s1);
            std::memcpy(&s2, reinterpret_cast<const float*>(&s28) + 4 * h, sizeof s2);
            std::memcpy(&c, values[y + R] + R + 4 * h, sizeof c);
            const F32x4 d = nn * c * c - 2 * c * s1 + s2;
            const F32x4 mean = sum * kernel.inverseSw;
            // Lanes picked by a comparison's mask, bit by bit: d at least 1 as the divisor
            // (m only counts where d >= n^2 k^2 >= 1), the mean where m > 1 and the blend
            // elsewhere.
            const I32x4 small = d < one;
            const I32x4 full = nk > d;
            const F32x4 divisor = reinterpret_cast<F32x4>((small & reinterpret_cast<I32x4>(one)) |
                                                          (~small & reinterpret_cast<I32x4>(d)));
            const F32x4 m = nk / divisor;
            const F32x4 blend = c + m * (mean - c);
            const F32x4 x = reinterpret_cast<F32x4>((full & reinterpret_cast<I32x4>(mean)) |
                                                    (~full & reinterpret_cast<I32x4>(blend))) +
                            0.5f;
            low[h] = __builtin_convertvector(x - kCertifiedMargin, I32x4);
            const I32x4 high = __builtin_convertvector(x + kCertifiedMargin, I32x4);
            unsure[y][h] = low[h] ^ high;
            anyUnsure |= unsure[y][h];
        }
        lanes::Store8(output + (originY + y) * W + originX, lanes::Narrow(low[0], low[1]));
    }
    std::uint64_t bits[2];
    std::memcpy(bits, &anyUnsure, sizeof bits);
    if ((bits[0] | bits[1]) == 0)
        return;
    for (int y = 0; y < 8; ++y) {
        for (int l = 0; l < 8; ++l) {
            if (unsure[y][l / 4][l % 4] != 0)
                output[(originY + y) * W + originX + l] =
                    ExactPixel(input, W, originX + l, originY + y, kernel, nkExact);
        }
    }
}

template <int R>
void SmoothTileCertified(const unsigned char* input, unsigned char* output, long long W,
                         int originX, int originY, const Kernel& kernel, int strength) {
    SmoothTileCertifiedBody<R, false>(input, output, W, originX, originY, kernel, strength);
}

#if defined(QUELLMARK_LANES_AVX2)
// The same steps with the eight float lanes in one AVX register, the decision too: the
// same roundings, so the same estimates (the target adds no fused multiply-add).
template <int R>
__attribute__((target("avx2"))) void
SmoothTileCertifiedAvx2(const unsigned char* input, unsigned char* output, long long W, int originX,
                        int originY, const Kernel& kernel, int strength) {
    SmoothTileCertifiedBody<R, true>(input, output, W, originX, originY, kernel, strength);
}
#endif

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
    using Certified =
        void (*)(const unsigned char*, unsigned char*, long long, int, int, const Kernel&, int);
    Certified certified = nullptr;
    const long long n = 2 * kernel.radius + 1;
    const bool exactInFloat = std::abs(static_cast<long long>(strength)) < 1024 &&
                              n * n * strength * strength < (1LL << 24);
    if (kernel.separable && exactInFloat && kernel.radius == 1)
        certified = SmoothTileCertified<1>;
    else if (kernel.separable && exactInFloat && kernel.radius == 2)
        certified = SmoothTileCertified<2>;
    else if (kernel.separable && exactInFloat && kernel.radius == 3)
        certified = SmoothTileCertified<3>;
#if defined(QUELLMARK_LANES_AVX2)
    if (certified != nullptr && lanes::WideLanes()) {
        certified = kernel.radius == 1   ? SmoothTileCertifiedAvx2<1>
                    : kernel.radius == 2 ? SmoothTileCertifiedAvx2<2>
                                         : SmoothTileCertifiedAvx2<3>;
    }
#endif
    for (int y = 0; y < rows; y += 8) {
        for (int x = 0; x < columns; x += 8) {
            const int tileRows = std::min(8, rows - y), tileColumns = std::min(8, columns - x);
            if (kernel.keepsValues)
                CopyTile(input, output, W, originX + x, originY + y, tileRows, tileColumns);
            else if (certified && tileRows == 8 && tileColumns == 8 &&
                     originX + x - kernel.radius + 16 <= W)
                certified(input, output, W, originX + x, originY + y, kernel, strength);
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
