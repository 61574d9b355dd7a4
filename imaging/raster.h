// The one-pixel rasteriser behind GDISurface, following the conventions of GDI's
// solid one-pixel pen: lines leave out their end point, frames leave out the right
// column and bottom row. Coordinates are device coordinates; `plot` clips.
#pragma once

#include <functional>

namespace rastra {

using PlotPixel = std::function<void(int x, int y)>;

// Bresenham from (x1, y1) towards (x2, y2): one pixel per step along the major
// axis, the end point left out (so a line to its own start draws nothing).
void RasterLine(int x1, int y1, int x2, int y2, const PlotPixel& plot);

// Border of the rectangle: columns left..right-1 of rows top and bottom-1, and
// rows top..bottom-1 of columns left and right-1. Nothing when it is empty.
void RasterFrame(int left, int top, int right, int bottom, const PlotPixel& plot);

// Midpoint circle outline of radius r around (cx, cy): it reaches cx - r and
// cx + r inclusive. A radius below 1 draws nothing; each pixel is set once.
void RasterCircle(int cx, int cy, int r, const PlotPixel& plot);

} // namespace rastra
