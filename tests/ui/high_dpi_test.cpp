// At 100 % one picture pixel is one pixel of the screen, whatever the scale factor:
// the image windows draw in device pixels. Run at 1x and again at 1.5x and 2x (see
// CMakeLists.txt), where Qt would otherwise stretch each picture pixel over 1.5 or 2.

#include "tests/ui/ui_fixture.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/main_form.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cmath>

namespace {

QRgb Expected(int x, int y) {
    return qRgb((x * 7 + y * 3) & 255, (y * 5) & 255, (x * 4) & 255);
}

// Every pixel different from its neighbours, in the windows' layout (B, G, R, top down).
void Pattern(rastra::GDIImage& picture, int width, int height) {
    picture.Create(width, height, rastra::ifBGR, rastra::st8, rastra::orTopDown);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = Expected(x, y);
            picture.m_ppRows[y][3 * x + 0] = static_cast<unsigned char>(qBlue(c));
            picture.m_ppRows[y][3 * x + 1] = static_cast<unsigned char>(qGreen(c));
            picture.m_ppRows[y][3 * x + 2] = static_cast<unsigned char>(qRed(c));
        }
}

using HighDpiTest = UiTest;

} // namespace

TEST_F(HighDpiTest, OnePicturePixelIsOneDevicePixelAt100Percent) {
    const qreal ratio = SrcImgForm->devicePixelRatioF();
    EXPECT_DOUBLE_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
    EXPECT_EQ(SrcImgForm->WindowPixelSize(),
              QSize(int(std::ceil(SrcImgForm->width() * ratio - 1e-9)),
                    int(std::ceil(SrcImgForm->height() * ratio - 1e-9))));

    const int width = 96, height = 72;
    rastra::GDIImage picture;
    Pattern(picture, width, height);
    SrcImgForm->SetImage(picture);
    for (int percent : {100, 200, 300}) {
        SCOPED_TRACE(percent);
        SrcImgForm->SetZoom(percent / 100.0);
        QApplication::processEvents();
        const QImage shot = SrcImgForm->grab().toImage();
        ASSERT_DOUBLE_EQ(shot.devicePixelRatio(), ratio);
        // n x n device pixels per picture pixel, in whole pixels: no column or row of
        // another width anywhere in the shown part.
        const int n = percent / 100;
        const int shownWidth = std::min(width, SrcImgForm->m_nDispWidth / n);
        const int shownHeight = std::min(height, SrcImgForm->m_nDispHeight / n);
        ASSERT_GT(shownWidth, 10);
        int wrong = 0;
        for (int y = 0; y < shownHeight * n; ++y)
            for (int x = 0; x < shownWidth * n; ++x)
                if (shot.pixel(x, y) != Expected(x / n, y / n))
                    ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(HighDpiTest, MousePositionsAreCountedInDevicePixels) {
    const qreal ratio = SrcImgForm->devicePixelRatioF();
    const QPoint at = SrcImgForm->WindowPixels(QPointF(10, 20));
    EXPECT_EQ(at, QPoint(int(std::floor(10 * ratio)), int(std::floor(20 * ratio))));
}
