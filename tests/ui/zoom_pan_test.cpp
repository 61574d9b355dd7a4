// Zoom and pan as photo viewers do them: the keys, the wheel (scrolling, Ctrl+wheel
// zooming around the cursor), dragging with the left button under a hand cursor, and
// "Fit to window"; the two windows always in step.

#include "tests/ui/ui_fixture.h"

#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/scroll_bar.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

class ZoomPanTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        OpenThroughDialog(MakeJpeg("big.jpg", 1200, 900));
        ASSERT_TRUE(MainForm->m_bImageLoaded);
        QApplication::processEvents();
    }

    static void ExpectInStep() {
        EXPECT_DOUBLE_EQ(SrcImgForm->Zoom(), TrgImgForm->Zoom());
        EXPECT_EQ(SrcImgForm->ScrollBar_Hor->Position(), TrgImgForm->ScrollBar_Hor->Position());
        EXPECT_EQ(SrcImgForm->ScrollBar_Vert->Position(), TrgImgForm->ScrollBar_Vert->Position());
    }

    static void Wheel(TImgForm* form, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(at), QPointF(form->mapToGlobal(at)), QPoint(), angle,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form, &event);
    }

    static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
        QTest::keyClick(MainForm, Qt::Key(key), modifiers);
    }
};

} // namespace

TEST_F(ZoomPanTest, KeysStepThroughTheZoomLevels) {
    Key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(SrcImgForm->Zoom(), 1.2);
    Key(Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(SrcImgForm->Zoom(), 1.4);
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(SrcImgForm->Zoom(), 0.6);
    EXPECT_EQ(TrgImgForm->Caption(), "Result (60%)");
    Key(Qt::Key_0);
    EXPECT_DOUBLE_EQ(SrcImgForm->Zoom(), 1.0);
    ExpectInStep();
}

TEST_F(ZoomPanTest, FitToWindowShowsTheWholePictureInBothWindows) {
    for (bool byKey : {false, true}) {
        MainForm->Fit->trigger();
        if (byKey)
            Key(Qt::Key_F, Qt::NoModifier);
        else
            MainForm->AcFitToWindow->trigger();
        // 1200 x 900 in a window about 440 wide: the width decides.
        const QSize view = SrcImgForm->size();
        const int percent = int(SrcImgForm->Zoom() * 100 + 0.5);
        EXPECT_EQ(percent, std::min(view.width() * 100 / 1200, view.height() * 100 / 900));
        EXPECT_TRUE(SrcImgForm->ScrollBar_Hor->isHidden());
        EXPECT_TRUE(SrcImgForm->ScrollBar_Vert->isHidden());
        EXPECT_LE(SrcImgForm->m_nDispWidth, view.width());
        ExpectInStep();
    }
}

TEST_F(ZoomPanTest, TheWheelScrollsAndWithCtrlZoomsAroundTheCursor) {
    TImgForm* form = SrcImgForm;
    MainForm->MdiArea->setActiveSubWindow(form->SubWindow());
    // Down one notch, then right (Shift) one notch.
    Wheel(form, QPoint(50, 50), QPoint(0, -120), Qt::NoModifier);
    EXPECT_EQ(form->ScrollBar_Vert->Position(), 60);
    Wheel(form, QPoint(50, 50), QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(form->ScrollBar_Hor->Position(), 60);
    ExpectInStep();

    // The picture point under the cursor stays under it.
    const QPoint cursor(200, 150);
    const double before = form->Zoom();
    const double x = (cursor.x() + form->ScrollBar_Hor->Position()) / before;
    const double y = (cursor.y() + form->ScrollBar_Vert->Position()) / before;
    Wheel(form, cursor, QPoint(0, 240), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->Zoom(), 1.4);
    EXPECT_NEAR(x * 1.4 - form->ScrollBar_Hor->Position(), cursor.x(), 1.0);
    EXPECT_NEAR(y * 1.4 - form->ScrollBar_Vert->Position(), cursor.y(), 1.0);
    ExpectInStep();
    // Half notches add up.
    Wheel(form, cursor, QPoint(0, -60), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->Zoom(), 1.4);
    Wheel(form, cursor, QPoint(0, -60), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(form->Zoom(), 1.2);
    ExpectInStep();
}

TEST_F(ZoomPanTest, DraggingWithTheLeftButtonPansUnderAHand) {
    TImgForm* form = TrgImgForm;
    MainForm->MdiArea->setActiveSubWindow(form->SubWindow());
    form->ScrollBar_Hor->SetPosition(300);
    form->ScrollBar_Vert->SetPosition(200);
    QTest::mouseMove(form, QPoint(100, 100));
    EXPECT_EQ(form->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(form, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(form->cursor().shape(), Qt::ClosedHandCursor);
    QMouseEvent move(QEvent::MouseMove, QPointF(160, 130), form->mapToGlobal(QPointF(160, 130)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form, &move);
    // The picture follows the hand: 60 right and 30 down shows what lay left and up.
    EXPECT_EQ(form->ScrollBar_Hor->Position(), 240);
    EXPECT_EQ(form->ScrollBar_Vert->Position(), 170);
    ExpectInStep();
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, QPoint(160, 130));
    EXPECT_EQ(form->cursor().shape(), Qt::OpenHandCursor);
    // A picture that fits has nothing to pan and no hand.
    MainForm->AcFitToWindow->trigger();
    QTest::mouseMove(form, QPoint(20, 20));
    EXPECT_NE(form->cursor().shape(), Qt::OpenHandCursor);
}

TEST_F(ZoomPanTest, CtrlQQuits) {
    EXPECT_EQ(MainForm->AcExit->shortcut(), QKeySequence("Ctrl+Q"));
    Key(Qt::Key_Q);
    EXPECT_FALSE(MainForm->isVisible());
}
