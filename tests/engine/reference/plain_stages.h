#pragma once

#include "engine/stage_context.h"

// The three repair stages written the plain way, one pixel or line at a time in the stated
// loop and summation order. The engine's fast stages are checked against these.

namespace reference {

void SelectiveSmooth(const JPEG::StageContext& context, double threshold,
                     const unsigned char* input, unsigned char* output, int x0, int y0, int x1,
                     int y1);

void DeblockEdges(const JPEG::StageContext& context, double strength, const unsigned char* test,
                  unsigned char* filter, int x0, int y0, int x1, int y1);

void AdaptiveGaussianBlock(const unsigned char* input, unsigned char* output, int planeWidth,
                           int originX, int originY, int rows, int columns, double sigma,
                           int radius, int strength);

void SmoothBlocks(const JPEG::StageContext& context, double strength, const unsigned char* input,
                  unsigned char* output, int x0, int y0, int x1, int y1);

} // namespace reference
