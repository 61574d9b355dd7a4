// The live preview: the square and its frame for a 500 x 400 view, its suppression at
// 20 %, and the timers' state machine driven by mouse and keyboard on the sliders.

#include "ui_fixture.h"

#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/parameters.h"
#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/track_bar.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QRgb kFrame = qRgb(223, 0, 0);

void SetClientSize(TImgForm* form, QSize client) {
    // The frame lays its contents out on its own time, so settle and correct.
    QMdiSubWindow* frame = form->SubWindow();
    for (int pass = 0; pass < 3 && form->size() != client; ++pass) {
        frame->resize(frame->size() - form->size() + client);
        QApplication::processEvents();
    }
    ASSERT_EQ(form->size(), client);
}

int FramePixelsOnRow(const QImage& canvas, int y, int x0, int x1) {
    int count = 0;
    for (int x = x0; x <= x1; ++x)
        count += canvas.pixel(x, y) == kFrame;
    return count;
}

int FramePixelsOnColumn(const QImage& canvas, int x, int y0, int y1) {
    int count = 0;
    for (int y = y0; y <= y1; ++y)
        count += canvas.pixel(x, y) == kFrame;
    return count;
}

// The dashed frame through (200, 144) and (304, 256), and nothing red just outside it.
bool ShowsFrame(const QImage& canvas) {
    return FramePixelsOnRow(canvas, 144, 200, 304) > 40 &&
           FramePixelsOnRow(canvas, 256, 200, 304) > 40 &&
           FramePixelsOnColumn(canvas, 200, 144, 256) > 40 &&
           FramePixelsOnColumn(canvas, 304, 144, 256) > 40 &&
           FramePixelsOnRow(canvas, 143, 190, 314) == 0 &&
           FramePixelsOnRow(canvas, 257, 190, 314) == 0 &&
           FramePixelsOnColumn(canvas, 199, 134, 266) == 0 &&
           FramePixelsOnColumn(canvas, 305, 134, 145) == 0;
}

QRgb PicturePixel(const rastra::GDIImage& picture, int x, int y) {
    const unsigned char* bgr = picture.m_ppRows[y] + 3 * x;
    return qRgb(bgr[2], bgr[1], bgr[0]);
}

// A mouse position on the slider's groove far from its thumb, so that a click moves it.
QPoint FarFromThumb(const TTrackBar* bar) {
    return QPoint(bar->Position() > 50 ? 3 : bar->width() - 3, bar->height() / 2);
}

} // namespace

class PreviewTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        m_file = MakeJpeg("preview.jpg", 600, 500);
        OpenThroughDialog(m_file);
        ASSERT_TRUE(m_messages.isEmpty());
        // A view of 500 x 400 picture pixels: both bars show in a 513 x 413 client.
        SetClientSize(TrgImgForm, QSize(513, 413));
        ASSERT_EQ(TrgImgForm->m_nViewWidth, 500);
        ASSERT_EQ(TrgImgForm->m_nViewHeight, 400);
    }

    bool ShowsPlainResult() const {
        for (QPoint p : {QPoint(200, 144), QPoint(250, 200), QPoint(303, 255)}) {
            if (TrgImgForm->Canvas().pixel(p) != PicturePixel(*TrgImgForm->m_pImage, p.x(), p.y()))
                return false;
        }
        return true;
    }

    QString m_file;
};

TEST_F(PreviewTest, SquareIsCentredSnappedToBlocksAndFramed) {
    const std::uint32_t state = Randomizer::GetUniformState();
    MainForm->DrawPreview();

    // (200, 150)-(300, 250) widened to whole blocks is (200, 144)-(304, 256).
    const QImage& canvas = TrgImgForm->Canvas();
    EXPECT_TRUE(ShowsFrame(canvas));
    EXPECT_FALSE(TrgImgForm->m_bShowBuffer);

    // The buffer holds the result with the engine's repair of the square rendered in.
    rastra::GDIImage source;
    source.Assign(*SrcImgForm->m_pImage);
    JPEG::DJpegFixer fixer;
    ASSERT_TRUE(fixer.LoadPicture(source, QFile::encodeName(m_file).toStdString()));
    fixer.SetParameters(JPEG::ParametersFromSliders(20, 20, 0, 4));
    int x0 = 200, y0 = 150, x1 = 300, y1 = 250;
    fixer.ProcessRect(x0, y0, x1, y1);
    EXPECT_EQ(x0, 200);
    EXPECT_EQ(y0, 144);
    EXPECT_EQ(x1, 304);
    EXPECT_EQ(y1, 256);
    rastra::GDIImage expected;
    expected.Assign(*TrgImgForm->m_pImage);
    Randomizer::SetUniformState(state);
    ASSERT_TRUE(fixer.RenderRect(&expected, x0, y0, x1, y1));
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pBuffer, expected));
    EXPECT_FALSE(SamePixels(*TrgImgForm->m_pBuffer, *TrgImgForm->m_pImage));

    // Inside the frame the window shows the buffer; outside, the result picture.
    for (QPoint p : {QPoint(230, 200), QPoint(280, 170)})
        EXPECT_EQ(canvas.pixel(p), PicturePixel(expected, p.x(), p.y()));
    EXPECT_EQ(canvas.pixel(100, 100), PicturePixel(*TrgImgForm->m_pImage, 100, 100));

    // Drawing the result again removes the square; the result picture never changed.
    MainForm->ShowPlainResult();
    EXPECT_TRUE(ShowsPlainResult());
}

TEST_F(PreviewTest, UncoveringTheResultWindowRemovesTheSquare) {
    MainForm->DrawPreview();
    QApplication::processEvents();
    ASSERT_TRUE(ShowsFrame(TrgImgForm->Canvas()));

    // The source window is moved over most of the result window and back again.
    QMdiSubWindow* cover = SrcImgForm->SubWindow();
    const QPoint home = cover->pos();
    cover->move(TrgImgForm->SubWindow()->pos());
    cover->raise();
    QApplication::processEvents();
    cover->move(home);
    QApplication::processEvents();

    EXPECT_TRUE(ShowsPlainResult());
    EXPECT_FALSE(ShowsFrame(TrgImgForm->Canvas()));
    // What the window puts on the screen is its picture, without the square.
    const QImage shown = TrgImgForm->grab().toImage();
    for (QPoint p : {QPoint(200, 144), QPoint(250, 200), QPoint(304, 256)})
        EXPECT_EQ(shown.pixel(p), PicturePixel(*TrgImgForm->m_pImage, p.x(), p.y()));
}

TEST_F(PreviewTest, NoSquareWhereItCannotFitOrItsMarkWouldNot) {
    for (int i = 0; i < 4; ++i)
        MainForm->ZoomOutExecute();
    ASSERT_EQ(TrgImgForm->Caption(), "Result (20%)");
    const QImage before = TrgImgForm->Canvas().copy();
    MainForm->DrawPreview();
    EXPECT_EQ(TrgImgForm->Canvas(), before);

    // A view narrower than the square shows none either.
    MainForm->FitExecute();
    SetClientSize(TrgImgForm, QSize(110, 300));
    const QImage narrow = TrgImgForm->Canvas().copy();
    MainForm->DrawPreview();
    EXPECT_EQ(TrgImgForm->Canvas(), narrow);
    EXPECT_FALSE(TrgImgForm->m_bShowBuffer);
}

TEST_F(PreviewTest, DragShowsTheSquareAtOnceAndRemovesItAfterRelease) {
    TTrackBar* bar = MainForm->TB_RngQuant;
    const int before = bar->Position();
    QTest::mousePress(bar, Qt::LeftButton, {}, FarFromThumb(bar));
    EXPECT_TRUE(ShowsFrame(TrgImgForm->Canvas()));
    ASSERT_NE(bar->Position(), before);
    EXPECT_TRUE(MainForm->m_bPreviewPending);
    EXPECT_TRUE(MainForm->PreviewTimer->isActive());

    QTest::mouseRelease(bar, Qt::LeftButton, {}, FarFromThumb(bar));
    EXPECT_FALSE(MainForm->m_bPreviewPending);
    EXPECT_FALSE(MainForm->OffTimer->isActive());

    // The running wait ends in the plain result and starts the closing wait.
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->PreviewTimer->isActive(); }, 1000));
    EXPECT_TRUE(ShowsPlainResult());
    EXPECT_TRUE(MainForm->OffTimer->isActive());
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->OffTimer->isActive(); }, 1000));
    EXPECT_TRUE(ShowsPlainResult());
}

TEST_F(PreviewTest, KeyboardChangeDrawsTheSquareAfterTheWaitAndLeavesIt) {
    TTrackBar* bar = MainForm->TB_RngQuant;
    bar->setFocus();
    ASSERT_EQ(MainForm->focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(bar->Position(), 22);
    EXPECT_TRUE(MainForm->PreviewTimer->isActive());
    EXPECT_TRUE(ShowsPlainResult());
    ASSERT_TRUE(QTest::qWaitFor([] { return !MainForm->PreviewTimer->isActive(); }, 1000));
    EXPECT_TRUE(ShowsFrame(TrgImgForm->Canvas()));
    QTest::qWait(150);
    EXPECT_FALSE(MainForm->OffTimer->isActive());
    EXPECT_TRUE(ShowsFrame(TrgImgForm->Canvas()));
}

TEST_F(PreviewTest, SlidersMovedFromCodeOrWhileBusyStartNoPreview) {
    MainForm->Filter->setFocus();
    MainForm->TB_RngQuant->SetPosition(50); // moves the coupled sliders too
    MainForm->DefaultClick();
    EXPECT_FALSE(MainForm->PreviewTimer->isActive());
    EXPECT_FALSE(MainForm->m_bPreviewPending);

    MainForm->TB_RngQuant->setFocus();
    MainForm->m_bBusy = true;
    MainForm->TB_RngQuant->SetPosition(60);
    EXPECT_FALSE(MainForm->PreviewTimer->isActive());
    MainForm->m_bBusy = false;
    MainForm->TB_RngQuant->SetPosition(62);
    EXPECT_TRUE(MainForm->PreviewTimer->isActive());
}
