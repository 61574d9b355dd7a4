// The one-pixel rasteriser behind GDISurface, following the conventions of GDI's
// solid one-pixel pen: lines leave out their end point, frames leave out the right
// column and bottom row. Coordinates are device coordinates; only pixels inside
// the clip extent [0, width) x [0, height) reach `plot`, and the work done is
// bounded by the extent, not by how far outside the coordinates lie.
#pragma once

#include <functional>

namespace rastra {

using PlotPixel = std::function<void(int x, int y)>;

struct RasterClip {
    int width;
    int height;
};

// Bresenham from (x1, y1) towards (x2, y2): one pixel per step along the major
// axis (x on ties), the end point left out, so a line to its own start draws
// nothing. The minor coordinate advances once the error term is positive.
void RasterLine(int x1, int y1, int x2, int y2, const RasterClip& clip, const PlotPixel& plot);

// Border of the rectangle: columns left..right-1 of rows top and bottom-1, and
// rows top..bottom-1 of columns left and right-1. Nothing when it is empty.
void RasterFrame(int left, int top, int right, int bottom, const RasterClip& clip,
                 const PlotPixel& plot);

// Midpoint circle outline of radius r around (cx, cy): it reaches cx - r and
// cx + r inclusive. A radius below 1 draws nothing. A pixel where octants meet
// may be plotted twice; with a solid pen that changes nothing.
void RasterCircle(int cx, int cy, int r, const RasterClip& clip, const PlotPixel& plot);

} // namespace rastra
