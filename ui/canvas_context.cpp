#include "ui/canvas_context.h"

#include <QImage>
#include <QPainter>
#include <QVector>

#include <algorithm>

int CanvasContext::StretchBlt(int xDst, int yDst, int wDst, int hDst,
                              const rastra::PixelSource& src, int xSrc, int ySrc, int wSrc,
                              int hSrc, std::uint32_t rop) {
    if (rop != rastra::SRCCOPY || src.Empty() || m_canvas.isNull() || wDst <= 0 || hDst <= 0 ||
        wSrc <= 0 || hSrc <= 0)
        return 0;
    if (src.bitCount != 24 && src.bitCount != 8)
        return 0;
    // Only the part of the source rectangle that lies inside the picture is drawn,
    // onto the matching part of the destination, so the scale stays the same.
    const double sx = double(wDst) / wSrc;
    const double sy = double(hDst) / hSrc;
    const int left = std::max(xSrc, 0);
    const int top = std::max(ySrc, 0);
    const int right = std::min(xSrc + wSrc, src.width);
    const int bottom = std::min(ySrc + hSrc, src.height);
    if (right <= left || bottom <= top)
        return 0;

    // A view of just the rows of the rectangle, so a conversion inside QPainter
    // touches no more than what is drawn. Memory rows run bottom-up for a
    // bottom-up source; the painter then flips them back.
    const int memTop = src.topDown ? top : src.height - bottom;
    const int bytesPerPixel = src.bitCount / 8;
    const uchar* first = src.bits + qsizetype(memTop) * src.stride + left * bytesPerPixel;
    const QImage::Format format =
        src.bitCount == 24 ? QImage::Format_BGR888 : QImage::Format_Indexed8;
    QImage view(first, right - left, bottom - top, src.stride, format);
    if (format == QImage::Format_Indexed8) {
        QVector<QRgb> table(256, qRgb(0, 0, 0));
        for (int i = 0; i < std::min(src.colourCount, 256); ++i)
            table[i] = qRgb(src.colours[i].rgbRed, src.colours[i].rgbGreen, src.colours[i].rgbBlue);
        if (src.colours == nullptr || src.colourCount == 0)
            for (int i = 0; i < 256; ++i)
                table[i] = qRgb(i, i, i);
        view.setColorTable(table);
    }

    const QRectF target(xDst + (left - xSrc) * sx, yDst + (top - ySrc) * sy, (right - left) * sx,
                        (bottom - top) * sy);
    QPainter painter(&m_canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (!src.topDown) {
        painter.translate(0, target.top() + target.bottom());
        painter.scale(1, -1);
    }
    painter.drawImage(target, view);
    return 1;
}
