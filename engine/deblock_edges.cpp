// Stage 2. Pass 1 filters along rows across the vertical block edges, pass 2 along columns
// across the horizontal ones. Pass 2 judges flatness on the test plane (the stage 1 output)
// but filters the samples pass 1 has already treated. Only edges between two flat blocks
// are touched; an edge against the border (class Outside) never is.
#include "engine/deblock_edges.h"

#include <algorithm>
#include <cmath>

namespace JPEG {

int EdgeFlatness(const double a[16], double limit) {
    int flat = 0;
    for (int k = 4; k <= 12; ++k) {
        if (std::fabs(a[k] - a[k + 1]) <= limit)
            ++flat;
    }
    return flat;
}

bool StrongEdgeFilter(const double a[16], double b[16], double limit) {
    const auto [lo, hi] = std::minmax_element(a, a + 16);
    if (*hi - *lo > limit)
        return false;
    for (int k = 4; k <= 11; ++k) {
        b[k] = (a[k - 4] + a[k - 3] + 2 * a[k - 2] + 2 * a[k - 1] + 4 * a[k] + 2 * a[k + 1] +
                2 * a[k + 2] + a[k + 3] + a[k + 4]) *
               0.0625;
    }
    return true;
}

bool WeakEdgeFilter(const double a[16], double b[16], double limit) {
    const auto [lo, hi] = std::minmax_element(a + 6, a + 10);
    if (*hi - *lo > limit)
        return false;
    b[7] = (2 * a[6] + 4 * a[7] + 2 * a[8]) * 0.125;
    b[8] = (2 * a[7] + 4 * a[8] + 2 * a[9]) * 0.125;
    return true;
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

} // namespace JPEG
