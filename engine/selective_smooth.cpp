// Stage 1. The loop column x processes pixel x - 1, so a whole-picture run visits the left
// border column (outside the block grid, copied unchanged) and leaves the last picture
// column alone. The 8-pixel border keeps every 3x3 window inside the plane.
#include "engine/selective_smooth.h"

#include <algorithm>
#include <cstdlib>

namespace JPEG {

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

} // namespace JPEG
