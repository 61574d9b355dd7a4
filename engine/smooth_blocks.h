#pragma once

#include "engine/stage_context.h"

// Stage 3: in-block Gaussian smoothing whose spread follows the block statistics, blended
// with the centre by how flat the neighbourhood is.

namespace JPEG {

// Gaussian spread of a block: 1.5 down to 0.2 for flat blocks by count, 0.2 for textured and
// detailed, 0 outside the grid.
double BlockSigma(BlockTypeEnum type, int count);

// Smooths the rows x columns pixels whose top-left padded pixel is (originX, originY), from
// input into output (both planes of width planeWidth), with spread sigma, radius radius
// (at most 3) and integer strength strength. Reads up to radius pixels around the block.
void AdaptiveGaussianBlock(const unsigned char* input, unsigned char* output, int planeWidth,
                           int originX, int originY, int rows, int columns, double sigma,
                           int radius, int strength);

// Every block of the range is smoothed or, when strength < 1 or its spread is below 0.1,
// copied from input to output. One progress step of 5 per block row when strength >= 1.
void SmoothBlocks(const StageContext& context, double strength, const unsigned char* input,
                  unsigned char* output, int x0, int y0, int x1, int y1);

} // namespace JPEG
