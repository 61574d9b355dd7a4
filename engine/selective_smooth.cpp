// Stage 1. The loop column x processes pixel x - 1, so a whole-picture run visits the left
// border column (outside the block grid, copied unchanged) and leaves the last picture
// column alone. The 8-pixel border keeps every 3x3 window inside the plane.
//
// Rows are independent (input and output are different planes), so bands of rows go to the
// thread team. Within a row the per-pixel work has no branches that depend on the data, so
// the compiler vectorises it across neighbouring pixels; each pixel still gets exactly the
// integer sums and the double expression of the plain loop.
#include "engine/selective_smooth.h"

#include <algorithm>
#include <cstdlib>

namespace JPEG {

namespace {

constexpr int kBandRows = 32;

// Pixels begin .. end-1 of one row, all with the threshold t > 0.
void SmoothRun(const unsigned char* __restrict in, unsigned char* __restrict out, int t,
               long long W, int begin, int end) {
    for (int px = begin; px < end; ++px) {
        const unsigned char* p = in + px;
        const int c = p[0];
        const int v[9] = {p[-W - 1], p[-W], p[-W + 1], p[-1], p[0], p[1], p[W - 1], p[W], p[W + 1]};
        // Weight 5 for the near values, 1 for the others: sum = all + 4 near, count = 9 + 4n.
        int all = 0, near = 0, nearSum = 0;
        for (int k = 0; k < 9; ++k) {
            const int isNear = std::abs(v[k] - c) < t ? 1 : 0;
            all += v[k];
            near += isNear;
            nearSum += isNear * v[k];
        }
        const int sum = all + 4 * nearSum;
        const int count = 9 + 4 * near;
        // sum / count truncated: both are exact doubles, and a quotient that is not an
        // integer lies at least 1/45 away from one, far beyond the division's rounding.
        const int q = static_cast<int>(static_cast<double>(sum) / static_cast<double>(count));
        out[px] = static_cast<unsigned char>((c * 0.5 + q) * 2.0 / 3.0 + 0.5);
    }
}

} // namespace

void SelectiveSmooth(const StageContext& context, double threshold, const unsigned char* input,
                     unsigned char* output, int x0, int y0, int x1, int y1) {
    const int W = context.PaddedWidth;
    const int H = context.PaddedHeight;
    x0 = std::max(x0, 1);
    y0 = std::max(y0, 1);
    x1 = std::min(x1, W - 1);
    y1 = std::min(y1, H - 1);
    if (y0 >= y1)
        return;
    // Processed pixels of a row: x0 - 1 .. x1 - 2.
    const int begin = x0 - 1, end = x1 - 1;

    // The threshold is constant along the 8 pixels of a block: runs of blocks with the same
    // threshold are smoothed in one go, runs with threshold 0 are copied.
    auto thresholdOf = [&](int blockColumn, int blockRow) {
        const int type = context.BlockClassAt(blockColumn, blockRow);
        return static_cast<int>(threshold * (1.5 - 0.5 * type));
    };
    auto work = [&](int firstRow, int lastRow) {
        for (int y = y0 + firstRow; y < y0 + lastRow; ++y) {
            const long long row = static_cast<long long>(y) * W;
            int px = begin;
            while (px < end) {
                const int t = thresholdOf(px / 8 - 1, y / 8 - 1);
                int runEnd = std::min(end, (px / 8 + 1) * 8);
                while (runEnd < end && thresholdOf(runEnd / 8 - 1, y / 8 - 1) == t)
                    runEnd = std::min(end, runEnd + 8);
                if (t > 0)
                    SmoothRun(input + row, output + row, t, W, px, runEnd);
                else
                    std::copy(input + row + px, input + row + runEnd, output + row + px);
                px = runEnd;
            }
        }
    };
    auto finished = [&](int firstRow, int lastRow) {
        for (int y = firstRow; y < lastRow; ++y)
            context.ReportProgress(1);
    };
    ForEachBand(context.Team, y1 - y0, kBandRows, work, finished);
}

} // namespace JPEG
