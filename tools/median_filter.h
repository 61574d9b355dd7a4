// Median noise reduction over a 3-byte-per-pixel raster: every channel of every
// pixel becomes the median of that channel over a neighbourhood of chosen shape
// and radius. No Qt; used by the median dialog and the command-line tool.
#pragma once

#include <atomic>

// Window shapes. Any other code filters with the full square.
enum MedianShape : unsigned char {
    msX = 1,      // both diagonals
    msPlus = 2,   // middle row and middle column
    msSquare = 3, // every cell of the (2R+1) x (2R+1) window
    msRound = 4,  // cells with dx*dx + dy*dy <= (R+1)*(R+1)
};

// Called once after each destination row is complete, with the caller's target.
using RowProgressFn = void (*)(void* target);

// Filters `src` into the distinct buffer `dst` of the same geometry: width x height
// pixels of 3 bytes, rows `stride` bytes apart; only the first width x 3 bytes of
// each destination row are written. Near the border the window is clipped to the
// picture; where that leaves an even number of cells the upper middle value wins.
// `progress` may be null; it is called on the calling thread, once per row in row
// order, as soon as the rows up to that one are complete. `threads` is the number of
// threads sharing the rows (0: one per available processor); the output is the same for
// any number. Returns 0 when done, -1 for a radius below 1 and -2 when the window tables
// cannot be allocated (in both error cases nothing is written and no progress is
// reported). When `stop` is given and becomes true (the progress callback may set it),
// the rows not begun yet are left out, no more progress is reported and the result is
// -3: `dst` then holds a part of the filtering only.
int MedianFilter(int width, int height, int stride, const unsigned char* src, unsigned char* dst,
                 int radius, unsigned char shape, RowProgressFn progress, void* progressTarget,
                 int threads = 0, const std::atomic<bool>* stop = nullptr);
