// Outline drawing into a picture in the picture's own coordinates and byte order.
// GDISurface rasterises into a GDIImage with the conventions of a one-pixel GDI
// pen: a line leaves out its end point, a frame leaves out its right column and
// bottom row.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace rastra {

// Three bytes red, green, blue.
struct ColorTriple {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

struct Point {
    std::int32_t x;
    std::int32_t y;
};

// Colour values are laid out like a COLORREF: red bits 0-7, green 8-15, blue 16-23.
class DrawSurface : public SmartObject {
public:
    ~DrawSurface() override;

    virtual void Line(int x1, int y1, int x2, int y2, std::uint32_t colour) = 0;
    virtual void Line(int x1, int y1, int x2, int y2, const ColorTriple& colour) = 0;
    virtual void Frame(int left, int top, int right, int bottom, std::uint32_t colour) = 0;
    virtual void Frame(int left, int top, int right, int bottom, const ColorTriple& colour) = 0;
    virtual void Circle(int cx, int cy, int radius, std::uint32_t colour) = 0;
    virtual void Circle(int cx, int cy, int radius, const ColorTriple& colour) = 0;
    virtual void Polyline(const Point* points, int count, std::uint32_t colour) = 0;
    virtual void Trace(const Point* points, int count, std::uint32_t colour) = 0;
};

// Draws into m_pTarget (not owned; it must outlive the surface).
class GDISurface : public DrawSurface {
public:
    explicit GDISurface(GDIImage* target) : m_pTarget(target) {}
    ~GDISurface() override;

    void Line(int x1, int y1, int x2, int y2, std::uint32_t colour) override;
    void Line(int x1, int y1, int x2, int y2, const ColorTriple& colour) override;
    void Frame(int left, int top, int right, int bottom, std::uint32_t colour) override;
    void Frame(int left, int top, int right, int bottom, const ColorTriple& colour) override;
    void Circle(int cx, int cy, int radius, std::uint32_t colour) override;
    void Circle(int cx, int cy, int radius, const ColorTriple& colour) override;
    void Polyline(const Point* points, int count, std::uint32_t colour) override;
    void Trace(const Point* points, int count, std::uint32_t colour) override;

    GDIImage* m_pTarget;
};

// Packs a triple as a colour value, red lowest.
std::uint32_t PackColour(const ColorTriple& colour);

} // namespace rastra
