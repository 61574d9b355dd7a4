#pragma once

#include "engine/stage_context.h"

// Stage 1: selective 3x3 smoothing whose threshold follows the block class.

namespace JPEG {

// Reads input, writes only the processed pixels of output: columns x0-1 .. x1-2 of rows
// y0 .. y1-1 after the bounds x0 >= 1, y0 >= 1, x1 <= W-1, y1 <= H-1. One progress step of
// 1 per row.
void SelectiveSmooth(const StageContext& context, double threshold, const unsigned char* input,
                     unsigned char* output, int x0, int y0, int x1, int y1);

} // namespace JPEG
