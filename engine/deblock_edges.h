#pragma once

#include "engine/stage_context.h"

// Stage 2: filtering of the lines that cross 8x8 block edges between two flat blocks.

namespace JPEG {

// Number of k in 4..12 with |a[k] - a[k+1]| <= limit.
int EdgeFlatness(const double a[16], double limit);
// 9-tap low-pass of a[4..11] into b when the range of a[0..15] is at most limit.
bool StrongEdgeFilter(const double a[16], double b[16], double limit);
// 3-tap low-pass of a[7], a[8] into b when the range of a[6..9] is at most limit.
bool WeakEdgeFilter(const double a[16], double b[16], double limit);

// Tests plane test (stage 1 output), filters plane filter (a copy of it) in place.
// Vertical edges xs..xe along rows y0..y1, then horizontal edges ys..ye along columns
// x0..x1, all inclusive after the bounds 8 <= x, y and x1 <= W-8, y1 <= H-8. One progress
// step of 2 per edge column and per edge row.
void DeblockEdges(const StageContext& context, double strength, const unsigned char* test,
                  unsigned char* filter, int x0, int y0, int x1, int y1);

} // namespace JPEG
