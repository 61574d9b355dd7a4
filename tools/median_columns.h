// The square-window median with column histograms: constant work per pixel whatever the
// radius, for the large squares. Private to the median filter.
#pragma once

#include <cstddef>

namespace tools {

// Filters destination rows y0 .. y1-1 with the full (2 radius + 1)^2 square, clipped to
// the picture: each channel takes the (n/2 + 1)-th smallest of its n window values. The
// counters are 16 bits, so the window may hold at most 65535 cells. Throws std::bad_alloc
// when its histograms (about 1.6 KB per pixel of a row) cannot be had. `allowVector`
// false keeps to the plain scan of the bins even where AVX2 is there (for the tests).
void MedianSquareRows(int radius, int width, int height, std::ptrdiff_t stride,
                      const unsigned char* src, unsigned char* dst, int y0, int y1,
                      bool allowVector = true);

} // namespace tools
