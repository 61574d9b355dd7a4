#include "ui/toolbar_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int kSize = 32;

void DrawWindowRect(QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(40, 60, 110), 1.5));
    p.setBrush(QColor(250, 250, 252));
    p.drawRect(r);
    p.setBrush(QColor(70, 110, 190));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), 4));
}

void DrawMagnifier(QPainter& p, bool plus) {
    p.setPen(QPen(QColor(60, 60, 70), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(QPen(QColor(40, 60, 110), 2));
    p.setBrush(QColor(215, 235, 255));
    p.drawEllipse(QPointF(13, 13), 9, 9);
    p.setPen(QPen(QColor(20, 30, 60), 2.2));
    p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    if (plus)
        p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
}

void Draw(QPainter& p, ToolGlyph glyph) {
    switch (glyph) {
    case ToolGlyph::kOpen: {
        p.setPen(QPen(QColor(130, 90, 20), 1.5));
        p.setBrush(QColor(235, 190, 80));
        p.drawRect(QRectF(4, 9, 22, 17));
        p.drawRect(QRectF(4, 6, 9, 4));
        QPainterPath flap;
        flap.moveTo(4, 26);
        flap.lineTo(9, 14);
        flap.lineTo(30, 14);
        flap.lineTo(26, 26);
        flap.closeSubpath();
        p.setBrush(QColor(250, 215, 120));
        p.drawPath(flap);
        break;
    }
    case ToolGlyph::kSave:
        p.setPen(QPen(QColor(30, 40, 80), 1.5));
        p.setBrush(QColor(60, 90, 170));
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
        p.setBrush(QColor(240, 240, 245));
        p.drawRect(QRectF(9, 5, 14, 8));
        p.setBrush(QColor(200, 205, 215));
        p.drawRect(QRectF(10, 18, 12, 9));
        break;
    case ToolGlyph::kCascade:
        DrawWindowRect(p, QRectF(3, 3, 17, 14));
        DrawWindowRect(p, QRectF(8, 9, 17, 14));
        DrawWindowRect(p, QRectF(13, 15, 16, 14));
        break;
    case ToolGlyph::kTileVertically:
        DrawWindowRect(p, QRectF(3, 5, 12, 22));
        DrawWindowRect(p, QRectF(17, 5, 12, 22));
        break;
    case ToolGlyph::kTileHorizontally:
        DrawWindowRect(p, QRectF(4, 3, 24, 12));
        DrawWindowRect(p, QRectF(4, 17, 24, 12));
        break;
    case ToolGlyph::kZoomIn:
        DrawMagnifier(p, true);
        break;
    case ToolGlyph::kZoomOut:
        DrawMagnifier(p, false);
        break;
    case ToolGlyph::kActualSize: {
        p.setPen(QPen(QColor(40, 60, 110), 1.5));
        p.setBrush(QColor(250, 250, 252));
        p.drawRect(QRectF(3, 6, 26, 20));
        QFont font("Sans");
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(20, 30, 60));
        p.drawText(QRectF(3, 6, 26, 20), Qt::AlignCenter, "1:1");
        break;
    }
    case ToolGlyph::kChangeSkin: {
        p.setPen(QPen(QColor(90, 60, 30), 1.5));
        p.setBrush(QColor(225, 195, 150));
        p.drawEllipse(QRectF(3, 5, 26, 22));
        const QColor dots[] = {QColor(220, 40, 40), QColor(40, 160, 60), QColor(40, 80, 220),
                               QColor(240, 200, 30)};
        const QPointF centres[] = {QPointF(10, 12), QPointF(16, 9), QPointF(22, 12),
                                   QPointF(22, 19)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(centres[i], 2.6, 2.6);
        }
        p.setBrush(QColor(250, 250, 250));
        p.drawEllipse(QPointF(12, 20), 3, 3);
        break;
    }
    }
}

} // namespace

QIcon MakeToolGlyph(ToolGlyph glyph) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    Draw(painter, glyph);
    painter.end();
    return QIcon(pixmap);
}
