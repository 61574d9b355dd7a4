#pragma once
// A window canvas as a drawing target for pictures: stretches a source rectangle of
// a picture's pixel memory onto a QImage with QPainter, nearest neighbour (whole
// pixels dropped or repeated, never blended), as the image windows draw.

#include "imaging/device_context.h"

class QImage;

class CanvasContext : public rastra::DeviceContext {
public:
    explicit CanvasContext(QImage& canvas) : m_canvas(canvas) {}

    int StretchBlt(int xDst, int yDst, int wDst, int hDst, const rastra::PixelSource& src, int xSrc,
                   int ySrc, int wSrc, int hSrc, std::uint32_t rop) override;

private:
    QImage& m_canvas;
};
