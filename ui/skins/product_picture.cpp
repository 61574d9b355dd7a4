#include "ui/skins/product_picture.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The landscape at a point in picture coordinates: sky, sun, two hills.
QColor Landscape(double x, double y) {
    const double w = kProductPictureWidth, h = kProductPictureHeight;
    const double farHill = h * 0.58 + std::sin(x / w * 5.0 + 0.6) * h * 0.08;
    const double nearHill = h * 0.74 + std::sin(x / w * 3.2 + 2.2) * h * 0.07;
    if (y >= nearHill)
        return Mix(QColor(86, 150, 58), QColor(40, 92, 34), (y - nearHill) / (h - nearHill));
    if (y >= farHill)
        return Mix(QColor(120, 160, 120), QColor(70, 118, 80), (y - farHill) / (h * 0.25));
    const double sunX = w * 0.72, sunY = h * 0.28, sunR = h * 0.12;
    const double d = std::hypot(x - sunX, y - sunY);
    const QColor sky = Mix(QColor(52, 110, 196), QColor(250, 196, 130), y / farHill);
    if (d <= sunR)
        return QColor(255, 236, 150);
    return Mix(QColor(255, 214, 130), sky, (d - sunR) / (sunR * 1.6));
}

} // namespace

QImage ProductPicture() {
    const int w = kProductPictureWidth, h = kProductPictureHeight;
    const int seam = w / 2;
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Left of the seam every 10 × 10 block shows the colour of its centre.
            const bool blocky = x < seam;
            const double sx = blocky ? (x / 10) * 10 + 5.0 : x + 0.5;
            const double sy = blocky ? (y / 10) * 10 + 5.0 : y + 0.5;
            picture.setPixelColor(x, y, Landscape(sx, sy));
        }
    }
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(255, 255, 255, 220), 2));
    painter.drawLine(seam, 0, seam, h);
    painter.setPen(QColor(30, 40, 60));
    painter.drawRect(0, 0, w - 1, h - 1);
    return picture;
}
