// Stage 2. Pass 1 filters along rows across the vertical block edges, pass 2 along columns
// across the horizontal ones. Pass 2 judges flatness on the test plane (the stage 1 output)
// but filters the samples pass 1 has already treated. Only edges between two flat blocks
// are touched; an edge against the border (class Outside) never is.
//
// The fast path filters 16 lines side by side in integers: pass 1 in bands of rows, pass 2
// in strips of columns, each band or strip a task of the thread team.
#include "engine/deblock_edges.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

constexpr int kLanes = 16;        // lines filtered side by side
constexpr int kBandRows = 32;     // rows per task of the first pass
constexpr int kStripColumns = 64; // columns per task of the second pass

using Sample = std::int16_t;
using Tile = Sample[16][kLanes]; // sample k of line l at [k][l]

// The samples are integers, so the double comparisons of the helpers above become integer
// ones against the limits rounded down: |d| <= limit exactly when |d| <= floor(limit).
struct Limits {
    int flat, strong, weak;
};

Limits LimitsFor(double s) {
    auto down = [](double limit) { return static_cast<int>(std::floor(std::min(limit, 1024.0))); };
    return {down(s * 0.5), down(s), down(2 * s)};
}

// Filters up to kLanes lines at once, each exactly as FilterLine would: flatness judged on
// f, the filters applied to a. Both filters' sums are integers times 1/16 or 1/8, exact in
// double, so trunc(b + 0.5) is the integer (sum + 8) / 16 or (sum + 4) / 8. On return a
// holds the line as written back and ok[l] says whether line l is to be written.
void FilterLines(Tile& a, const Tile& f, const bool active[kLanes], const Limits& limits,
                 bool ok[kLanes]) {
    int flat[kLanes] = {}, lo[kLanes], hi[kLanes], lo4[kLanes], hi4[kLanes];
    for (int l = 0; l < kLanes; ++l) {
        lo[l] = hi[l] = a[0][l];
        lo4[l] = hi4[l] = a[6][l];
    }
    for (int k = 4; k <= 12; ++k)
        for (int l = 0; l < kLanes; ++l)
            flat[l] += std::abs(f[k][l] - f[k + 1][l]) <= limits.flat ? 1 : 0;
    for (int k = 1; k < 16; ++k) {
        for (int l = 0; l < kLanes; ++l) {
            lo[l] = std::min<int>(lo[l], a[k][l]);
            hi[l] = std::max<int>(hi[l], a[k][l]);
        }
    }
    for (int k = 7; k <= 9; ++k) {
        for (int l = 0; l < kLanes; ++l) {
            lo4[l] = std::min<int>(lo4[l], a[k][l]);
            hi4[l] = std::max<int>(hi4[l], a[k][l]);
        }
    }
    Sample strong[16][kLanes], weak7[kLanes], weak8[kLanes];
    for (int k = 4; k <= 11; ++k) {
        for (int l = 0; l < kLanes; ++l) {
            const int sum = a[k - 4][l] + a[k - 3][l] + 2 * a[k - 2][l] + 2 * a[k - 1][l] +
                            4 * a[k][l] + 2 * a[k + 1][l] + 2 * a[k + 2][l] + a[k + 3][l] +
                            a[k + 4][l];
            strong[k][l] = static_cast<Sample>((sum + 8) >> 4);
        }
    }
    for (int l = 0; l < kLanes; ++l) {
        weak7[l] = static_cast<Sample>((2 * a[6][l] + 4 * a[7][l] + 2 * a[8][l] + 4) >> 3);
        weak8[l] = static_cast<Sample>((2 * a[7][l] + 4 * a[8][l] + 2 * a[9][l] + 4) >> 3);
    }
    for (int l = 0; l < kLanes; ++l) {
        const bool useStrong = active[l] && flat[l] > 7 && hi[l] - lo[l] <= limits.strong;
        const bool useWeak = active[l] && !useStrong && hi4[l] - lo4[l] <= limits.weak;
        ok[l] = useStrong || useWeak;
        if (useStrong) {
            for (int k = 4; k <= 11; ++k)
                a[k][l] = strong[k][l];
        } else if (useWeak) {
            a[7][l] = weak7[l];
            a[8][l] = weak8[l];
        }
    }
}

// Edge e (a multiple of 8) joins blocks e / 8 - 2 and e / 8 - 1; only flat/flat is filtered.
bool FlatPair(const StageContext& context, int c0, int r0, int c1, int r1) {
    return std::max(context.BlockClassAt(c0, r0), context.BlockClassAt(c1, r1)) == Flat;
}

// The steps of `total` progress items spread over the bands of `count` work items, so that
// every band reports its share as it finishes and all of them together report `total`.
int StepsBefore(int item, int count, int total) {
    return static_cast<int>(static_cast<long long>(item) * total / count);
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
    const int edgeColumns = xe >= xs ? (xe - xs) / 8 + 1 : 0;
    const int edgeRows = ye >= ys ? (ye - ys) / 8 + 1 : 0;
    const int rows = y1 - y0 + 1, columns = x1 - x0 + 1;
    // Every line that is filtered at all has the strength s = B / 2; below 1 none is.
    const double s = strength * 0.5;
    const bool any = s >= 1;
    const Limits limits = LimitsFor(any ? s : 0.0);
    const long long stride = W;

    auto reportSteps = [&](int n) {
        for (int i = 0; i < n; ++i)
            context.ReportProgress(2);
    };

    // Pass 1: lines along rows across the vertical edges; rows are independent.
    auto rowsWork = [&](int first, int last) {
        if (!any)
            return;
        for (int e = xs; e <= xe; e += 8) {
            for (int y = y0 + first; y < y0 + last; y += kLanes) {
                const int lanes = std::min(kLanes, y0 + last - y);
                Tile a;
                bool active[kLanes] = {}, ok[kLanes];
                for (int l = 0; l < kLanes; ++l) {
                    const int row = y + std::min(l, lanes - 1);
                    const unsigned char* p = test + row * stride + (e - 8);
                    for (int k = 0; k < 16; ++k)
                        a[k][l] = p[k];
                    active[l] = l < lanes &&
                                FlatPair(context, e / 8 - 1, row / 8 - 1, e / 8 - 2, row / 8 - 1);
                }
                Tile f;
                std::memcpy(f, a, sizeof f);
                FilterLines(a, f, active, limits, ok);
                for (int l = 0; l < lanes; ++l) {
                    if (!ok[l])
                        continue;
                    unsigned char* q = filter + (y + l) * stride + (e - 8);
                    for (int k = 4; k <= 11; ++k)
                        q[k] = static_cast<unsigned char>(a[k][l]);
                }
            }
        }
    };
    if (rows > 0) {
        ForEachBand(context.Team, rows, kBandRows, rowsWork, [&](int first, int last) {
            reportSteps(StepsBefore(last, rows, edgeColumns) -
                        StepsBefore(first, rows, edgeColumns));
        });
    } else {
        reportSteps(edgeColumns);
    }

    // Pass 2: lines along columns across the horizontal edges. Each edge row filters what
    // pass 1 and the edge row above left, so a column is walked top to bottom; columns are
    // independent of each other.
    auto columnsWork = [&](int first, int last) {
        if (!any)
            return;
        for (int e = ys; e <= ye; e += 8) {
            for (int x = x0 + first; x < x0 + last; x += kLanes) {
                const int lanes = std::min(kLanes, x0 + last - x);
                Tile a, f;
                bool active[kLanes] = {}, ok[kLanes];
                for (int k = 0; k < 16; ++k) {
                    const long long row = (e - 8 + k) * stride;
                    for (int l = 0; l < kLanes; ++l) {
                        const int column = x + std::min(l, lanes - 1);
                        f[k][l] = test[row + column];
                        a[k][l] = filter[row + column];
                    }
                }
                for (int l = 0; l < lanes; ++l)
                    active[l] =
                        FlatPair(context, (x + l) / 8 - 1, e / 8 - 1, (x + l) / 8 - 1, e / 8 - 2);
                FilterLines(a, f, active, limits, ok);
                for (int k = 4; k <= 11; ++k) {
                    unsigned char* q = filter + (e - 8 + k) * stride + x;
                    for (int l = 0; l < lanes; ++l) {
                        if (ok[l])
                            q[l] = static_cast<unsigned char>(a[k][l]);
                    }
                }
            }
        }
    };
    if (columns > 0) {
        ForEachBand(context.Team, columns, kStripColumns, columnsWork, [&](int first, int last) {
            reportSteps(StepsBefore(last, columns, edgeRows) -
                        StepsBefore(first, columns, edgeRows));
        });
    } else {
        reportSteps(edgeRows);
    }
}

} // namespace JPEG
