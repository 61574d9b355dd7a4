// The nearest-neighbour pixel mapping of every stretch, shared by the memory
// device context and any other DeviceContext that wants the same rows and columns.
#pragma once

#include <cstdint>
#include <vector>

namespace rastra {

// Source offset for destination offset d (0 <= d < dstSize) when srcSize source
// pixels are stretched over dstSize destination pixels (both positive): the source
// pixel under the centre of destination pixel d, floor((2d + 1) * srcSize / (2 * dstSize)),
// computed in integers. Enlarging repeats source pixels, reducing drops them.
inline int StretchSourceOffset(int d, int dstSize, int srcSize) {
    return static_cast<int>((2 * std::int64_t{d} + 1) * srcSize / (2 * std::int64_t{dstSize}));
}

// One axis of a stretch after clipping: destination offsets first..last-1 (relative
// to the normalised destination origin) map to the source coordinates in `source`.
struct StretchAxis {
    int dstStart = 0;        // first destination coordinate drawn
    std::vector<int> source; // source coordinate per drawn destination coordinate, -1 = none
};

// Normalises negative sizes (a rectangle at x of size -n covers x, x-1, ..., x-n+1,
// the form used to mirror a picture in place; the axis is mirrored when exactly
// one of the two sizes is negative), clips
// to the destination extent [0, dstExtent) and marks source coordinates outside
// [0, srcExtent) with -1. Empty when either size is 0 or nothing is visible.
StretchAxis MapStretchAxis(int dst, int dstSize, int dstExtent, int src, int srcSize,
                           int srcExtent);

} // namespace rastra
