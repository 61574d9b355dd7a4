// The median filter's window as spans of columns per window row, and the routine that
// filters rows of the picture by sliding that window along each row. Private to the
// median filter (and its tests).
#pragma once

#include <cstddef>
#include <vector>

namespace tools {

// Columns a .. b (relative to the centre) of window row dy are members.
struct MedianSpan {
    int dy, a, b;
};

struct MedianWindow {
    std::vector<MedianSpan> spans; // by increasing dy
    int minA = 0, maxB = 0;        // the window's leftmost and rightmost member columns
};

// The runs of member cells of a (2 ry + 1) x (2 rx + 1) mask, row-major (1 = member), as
// spans. Throws std::bad_alloc when the spans cannot be stored.
MedianWindow WindowFromMask(const unsigned char* mask, int rx, int ry);

// Filters destination rows y0 .. y1-1: every channel of every pixel becomes the
// (n/2 + 1)-th smallest of that channel over the window's n members inside the picture.
void MedianRows(const MedianWindow& window, int width, int height, std::ptrdiff_t stride,
                const unsigned char* src, unsigned char* dst, int y0, int y1);

} // namespace tools
