// Outline drawing into a GDIImage through its memory device context. The colour is
// turned into the value that leaves the requested red, green and blue in the
// picture's own byte order, and row-table y into device y, before rasterising.
#include "imaging/draw_surface.h"

#include <vector>

#include "imaging/raster.h"

namespace rastra {

namespace {

std::uint32_t ValueForFormat(int format, std::uint32_t colour) {
    const std::uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF,
                        blue = (colour >> 16) & 0xFF;
    switch (format) {
    case ifGray:
        return red | red << 8 | red << 16;
    case ifRGB:
        return blue | green << 8 | red << 16;
    case ifBGR:
        return colour & 0xFFFFFF;
    default:
        return 0;
    }
}

} // namespace

std::uint32_t PackColour(const ColorTriple& colour) {
    return std::uint32_t{colour.red} | std::uint32_t{colour.green} << 8 |
           std::uint32_t{colour.blue} << 16;
}

DrawSurface::~DrawSurface() = default;

GDISurface::~GDISurface() = default;

namespace {

// The drawing context of one call: nothing is drawn without a target that has
// its device context (as a pen that cannot be selected draws nothing).
struct Pen {
    MemoryDC* dc = nullptr;
    std::uint32_t value = 0;
    int height = 0;
    bool bottomUp = false;
    RasterClip clip{0, 0};

    explicit Pen(const GDIImage* image, std::uint32_t colour) {
        if (image == nullptr || !image->IsValid() || image->m_hDC == nullptr ||
            image->m_hDC->Selected() == nullptr)
            return;
        dc = image->m_hDC;
        value = ValueForFormat(image->m_nFormat, colour);
        height = image->m_nHeight;
        bottomUp = image->m_nOrientation == orBottomUp;
        const DibSection& memory = *dc->Selected();
        clip = RasterClip{memory.Width(), memory.Height()};
    }
    // Row-table y to device y; for a bottom-up picture y becomes height - y.
    int Y(int y) const { return bottomUp ? static_cast<int>(std::int64_t{height} - y) : y; }
    PlotPixel Plot() const {
        return [this](int x, int y) { dc->SetPixel(x, y, value); };
    }
};

} // namespace

void GDISurface::Line(int x1, int y1, int x2, int y2, std::uint32_t colour) {
    const Pen pen(m_pTarget, colour);
    if (pen.dc != nullptr)
        RasterLine(x1, pen.Y(y1), x2, pen.Y(y2), pen.clip, pen.Plot());
}

void GDISurface::Line(int x1, int y1, int x2, int y2, const ColorTriple& colour) {
    Line(x1, y1, x2, y2, PackColour(colour));
}

void GDISurface::Frame(int left, int top, int right, int bottom, std::uint32_t colour) {
    const Pen pen(m_pTarget, colour);
    if (pen.dc == nullptr)
        return;
    if (pen.bottomUp)
        RasterFrame(left, pen.Y(bottom), right, pen.Y(top), pen.clip, pen.Plot());
    else
        RasterFrame(left, top, right, bottom, pen.clip, pen.Plot());
}

void GDISurface::Frame(int left, int top, int right, int bottom, const ColorTriple& colour) {
    Frame(left, top, right, bottom, PackColour(colour));
}

void GDISurface::Circle(int cx, int cy, int radius, std::uint32_t colour) {
    const Pen pen(m_pTarget, colour);
    if (pen.dc != nullptr)
        RasterCircle(cx, pen.Y(cy), radius, pen.clip, pen.Plot());
}

void GDISurface::Circle(int cx, int cy, int radius, const ColorTriple& colour) {
    Circle(cx, cy, radius, PackColour(colour));
}

void GDISurface::Polyline(const Point* points, int count, std::uint32_t colour) {
    const Pen pen(m_pTarget, colour);
    if (pen.dc == nullptr || points == nullptr || count < 2)
        return;
    std::vector<Point> mapped(points, points + count);
    for (Point& p : mapped)
        p.y = pen.Y(p.y);
    // Each segment leaves out its end point, which the next segment starts on;
    // only the final point of the polyline stays undrawn.
    for (int i = 1; i < count; ++i)
        RasterLine(mapped[i - 1].x, mapped[i - 1].y, mapped[i].x, mapped[i].y, pen.clip,
                   pen.Plot());
}

void GDISurface::Trace(const Point* points, int count, std::uint32_t colour) {
    Polyline(points, count, colour);
}

} // namespace rastra
