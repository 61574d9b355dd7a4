#pragma once

// Before the faithful step, in a file whose luma tables are fine enough, the blocks whose
// luma holds no AC coefficient at all are smoothed wider than the repair does: a clear sky
// coded as flat blocks a step of the DC apart keeps, after the repair, terraces as wide as
// its blocks, which the step's intervals then hold in place.

namespace rastra {
class Image;
}

namespace JPEG {

class FileCoefficients;

// The radius the product smooths a file's flat blocks with: 8 pixels where the luma
// table's entries at the lowest frequencies (LowFrequencyQuantiser) average at most 25, as
// the standard tables do from about quality 30 on; 0, none, for coarser tables, where the
// wide smoothing costs more at the block edges than it gains.
int FlatBlockBlurRadius(const FileCoefficients& file);

// Each pixel of a flat luma block (no AC coefficient held) takes, channel by channel, the
// mean of the pixels of flat blocks within the square of the given radius around it (those
// inside the picture, as they were before), rounded half up; other pixels stay. picture:
// 3 bytes a pixel, st8, the file's size; false, untouched, when it does not match the file
// or radius < 1. threads: 0 for one per processor; the same bytes for every count.
bool BlurFlatBlocks(rastra::Image& picture, const FileCoefficients& file, int radius, int threads);
// The same for the pixels of the inclusive rectangle x0..x1, y0..y1 (clamped to the
// picture) alone, reading those around it as they are.
bool BlurFlatBlocksRect(rastra::Image& picture, const FileCoefficients& file, int radius, int x0,
                        int y0, int x1, int y1, int threads);

} // namespace JPEG
