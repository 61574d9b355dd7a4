// The image windows: zoom steps and titles, the scroll bars the layout gives for the
// window sizes of the examples, the drawn area, the coordinate conversions and the
// scroll synchronisation between the two windows.

#include "ui_fixture.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/scroll_bar.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <memory>

namespace {

// Gives the window's client area the size, through its frame in the main window.
void SetClientSize(TImgForm* form, QSize client) {
    // The frame lays its contents out on its own time, so settle and correct.
    QMdiSubWindow* frame = form->SubWindow();
    for (int pass = 0; pass < 3 && form->size() != client; ++pass) {
        frame->resize(frame->size() - form->size() + client);
        QApplication::processEvents();
    }
    ASSERT_EQ(form->size(), client);
}

// A picture whose pixel (x, y) is B = x, G = y, R = x + y (all modulo 256).
std::unique_ptr<rastra::GDIImage> Ramp(int width, int height) {
    auto ramp = std::make_unique<rastra::GDIImage>();
    rastra::GDIImage& picture = *ramp;
    picture.Create(width, height, rastra::ifBGR, rastra::st8, rastra::orTopDown);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = picture.m_ppRows[y] + 3 * x;
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            p[2] = static_cast<unsigned char>(x + y);
        }
    }
    return ramp;
}

QRgb RampColour(int x, int y) {
    return qRgb((x + y) & 255, y & 255, x & 255);
}

} // namespace

using ImageFormTest = UiTest;

TEST_F(ImageFormTest, ZoomStepsRoundToWholePercentAndStopAtTheEnds) {
    const struct {
        double delta;
        int steps;
        const char* title;
    } cases[] = {
        {0.2, 11, "Source Image (320%)"}, {0.2, 20, "Source Image (500%)"},
        {0.2, 25, "Source Image (500%)"}, {-0.2, 1, "Source Image (80%)"},
        {-0.2, 2, "Source Image (60%)"},  {-0.2, 3, "Source Image (40%)"},
        {-0.2, 4, "Source Image (20%)"},  {-0.2, 7, "Source Image (20%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SrcImgForm->SetZoom(1.0);
        for (int i = 0; i < c.steps; ++i)
            SrcImgForm->ZoomBy(c.delta);
        EXPECT_EQ(SrcImgForm->Caption(), c.title);
        EXPECT_EQ(SrcImgForm->SubWindow()->windowTitle(), c.title);
    }
    SrcImgForm->SetZoom(1.2);
    EXPECT_EQ(SrcImgForm->Caption(), "Source Image (120%)");
    EXPECT_DOUBLE_EQ(SrcImgForm->Zoom(), 1.2);
}

TEST_F(ImageFormTest, LayoutShowsTheScrollBarsThePictureNeeds) {
    const struct {
        int width, height;
        bool hor, vert;
        int viewWidth, viewHeight, dispWidth, dispHeight;
        int horMax, horPage, vertMax, vertPage;
    } cases[] = {
        {515, 490, true, true, 510, 473, 510, 473, 515, 510, 490, 473},
        {1000, 100, true, false, 523, 473, 523, 100, 1000, 523, 100, 100},
        {300, 200, false, false, 523, 486, 300, 200, 300, 300, 200, 200},
    };
    SetClientSize(SrcImgForm, QSize(523, 486));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SrcImgForm->SetImage(*Ramp(c.width, c.height));
        EXPECT_EQ(!SrcImgForm->ScrollBar_Hor->isHidden(), c.hor);
        EXPECT_EQ(!SrcImgForm->ScrollBar_Vert->isHidden(), c.vert);
        EXPECT_EQ(SrcImgForm->m_nViewWidth, c.viewWidth);
        EXPECT_EQ(SrcImgForm->m_nViewHeight, c.viewHeight);
        EXPECT_EQ(SrcImgForm->m_nDispWidth, c.dispWidth);
        EXPECT_EQ(SrcImgForm->m_nDispHeight, c.dispHeight);
        EXPECT_EQ(SrcImgForm->ScrollBar_Hor->Max(), c.horMax);
        EXPECT_EQ(SrcImgForm->ScrollBar_Hor->PageSize(), c.horPage);
        EXPECT_EQ(SrcImgForm->ScrollBar_Vert->Max(), c.vertMax);
        EXPECT_EQ(SrcImgForm->ScrollBar_Vert->PageSize(), c.vertPage);
    }
}

TEST_F(ImageFormTest, SmallPictureIsDrawnAtTheTopLeftOnTheBackground) {
    SetClientSize(SrcImgForm, QSize(523, 486));
    SrcImgForm->SetImage(*Ramp(300, 200));
    const QImage& canvas = SrcImgForm->Canvas();
    const QRgb background = SrcImgForm->palette().color(QPalette::Button).rgb();
    const struct {
        int x, y;
        bool picture;
    } probes[] = {{0, 0, true},     {150, 100, true}, {298, 198, true},
                  {300, 10, false}, {10, 200, false}, {522, 485, false}};
    for (const auto& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        const QRgb pixel = canvas.pixel(p.x, p.y);
        if (p.picture) {
            // With the whole picture in view the stretch may drop its last column and
            // row, so a window pixel shows its own picture pixel or the one before.
            bool near = false;
            for (int dy = 0; dy <= 1; ++dy)
                for (int dx = 0; dx <= 1; ++dx)
                    near =
                        near || pixel == RampColour(std::max(0, p.x - dx), std::max(0, p.y - dy));
            EXPECT_TRUE(near);
        } else {
            EXPECT_EQ(pixel, background);
        }
    }
}

TEST_F(ImageFormTest, ScrolledViewDrawsTheVisiblePartPixelForPixel) {
    SetClientSize(SrcImgForm, QSize(523, 486));
    SrcImgForm->SetImage(*Ramp(900, 700));
    SrcImgForm->ScrollBar_Hor->SetPosition(120);
    SrcImgForm->ScrollBar_Vert->SetPosition(45);
    EXPECT_EQ(SrcImgForm->m_rcSource.left, 120);
    EXPECT_EQ(SrcImgForm->m_rcSource.top, 45);
    EXPECT_EQ(SrcImgForm->m_rcSource.right, 120 + 510);
    EXPECT_EQ(SrcImgForm->m_rcSource.bottom, 45 + 473);
    for (QPoint p : {QPoint(0, 0), QPoint(17, 300), QPoint(509, 472), QPoint(250, 3)}) {
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        EXPECT_EQ(SrcImgForm->Canvas().pixel(p), RampColour(p.x() + 120, p.y() + 45));
    }
}

TEST_F(ImageFormTest, WindowAndPictureCoordinatesAt120Percent) {
    SrcImgForm->SetImage(*Ramp(300, 200));
    SrcImgForm->SetZoom(1.2);
    int x = 190, y = 190;
    SrcImgForm->WindowToImage(x, y);
    EXPECT_EQ(x, 155);
    EXPECT_EQ(y, 155);
    SrcImgForm->ImageToWindow(x, y);
    EXPECT_EQ(x, 186);
    EXPECT_EQ(y, 186);

    const struct {
        double zoom;
        int window, picture;
    } cases[] = {{1.0, 37, 37}, {0.8, 10, 10}, {0.4, 7, 15}, {2.0, 9, 4}, {1.2, 5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        SrcImgForm->SetZoom(c.zoom);
        int px = c.window, py = 0;
        SrcImgForm->WindowToImage(px, py);
        EXPECT_EQ(px, c.picture);
    }
}

TEST_F(ImageFormTest, ScrollingTheActiveWindowMovesTheOther) {
    MainForm->m_bImageLoaded = true;
    SetClientSize(SrcImgForm, QSize(523, 486));
    SetClientSize(TrgImgForm, QSize(523, 486));
    SrcImgForm->SetImage(*Ramp(900, 700));
    TrgImgForm->SetImage(*Ramp(900, 700));
    MainForm->MdiArea->setActiveSubWindow(SrcImgForm->SubWindow());
    ASSERT_EQ(MainForm->ActiveImgForm(), SrcImgForm);

    SrcImgForm->ScrollBar_Vert->SetPosition(100);
    SrcImgForm->ScrollBar_Hor->SetPosition(70);
    EXPECT_EQ(TrgImgForm->ScrollBar_Vert->Position(), 100);
    EXPECT_EQ(TrgImgForm->ScrollBar_Hor->Position(), 70);
    EXPECT_EQ(TrgImgForm->m_rcSource.left, 70);
    EXPECT_EQ(TrgImgForm->m_rcSource.top, 100);

    // The inactive window's own change does not move the active one.
    TrgImgForm->ScrollBar_Hor->SetPosition(10);
    EXPECT_EQ(SrcImgForm->ScrollBar_Hor->Position(), 70);

    // Resizing a window makes the other follow its positions.
    TrgImgForm->ScrollBar_Hor->SetPosition(200);
    SetClientSize(TrgImgForm, QSize(500, 450));
    EXPECT_EQ(SrcImgForm->ScrollBar_Hor->Position(), 200);
}
