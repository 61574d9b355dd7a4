#pragma once

// Before the faithful step, the blocks whose luma holds no AC coefficient at all are
// smoothed wider than the repair does: a clear sky coded as flat blocks a step of the DC
// apart keeps, after the repair, terraces as wide as its blocks, which the step's
// intervals then hold in place.

namespace rastra {
class Image;
}

namespace JPEG {

class FileCoefficients;

// The radius the product smooths a file's flat blocks with: 8 pixels whenever the file
// holds a luma table, 0 (none) when it holds nothing.
int FlatBlockBlurRadius(const FileCoefficients& file);

// Each pixel of a flat luma block (no AC coefficient held) takes, channel by channel, the
// mean over the square of the given radius around it, rounded, in which the pixels
// of flat blocks count as they were before and every other place (a block that holds AC
// coefficients, beyond the picture) as the pixel itself: so a flat pixel moves the less
// the more textured blocks its square meets. Other pixels stay. A radius beyond the
// picture's larger side is taken as that side. picture: 3 bytes a pixel, st8, the file's
// size; false, untouched, when it does not match the file or radius < 1. threads: 0 for
// one per processor; the same bytes for every count.
bool BlurFlatBlocks(rastra::Image& picture, const FileCoefficients& file, int radius, int threads);
// The same for the pixels of the inclusive rectangle x0..x1, y0..y1 (clamped to the
// picture) alone, reading those around it as they are.
bool BlurFlatBlocksRect(rastra::Image& picture, const FileCoefficients& file, int radius, int x0,
                        int y0, int x1, int y1, int threads);

} // namespace JPEG
