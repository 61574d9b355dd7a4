// The real message box (no test sink): its parent is the window it belongs to, it
// stays above a window that stays on top, and it is the active window when it shows.

#include "modal_script.h"
#include "ui_fixture.h"

#include "ui/main_form.h"
#include "ui/median_dialog.h"
#include "ui/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

namespace {

struct SeenBox {
    bool shown = false;
    QString text;
    QWidget* parent = nullptr;
    bool staysOnTop = false;
    bool active = false;
};

// Reads the box that is in front once its loop has run its first events, then
// answers it with OK.
void AnswerNextBox(SeenBox& seen) {
    QTimer::singleShot(0, [&seen] {
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr)
                return;
            seen.shown = true;
            seen.text = box->text();
            seen.parent = box->parentWidget();
            seen.staysOnTop = box->windowHandle() &&
                              box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
            seen.active = QApplication::activeWindow() == box;
            box->button(QMessageBox::Ok)->click();
        });
    });
}

class MessageBoxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        MainForm->TeMessage1.SetSink({});
    }
};

} // namespace

TEST_F(MessageBoxTest, MedianCloseWarningOpensInFrontOfTheMedianDialog) {
    OpenThroughDialog(MakeJpeg("photo.jpg", 40, 32));
    ASSERT_TRUE(MainForm->m_bImageLoaded);
    SeenBox seen;
    WhenShown(MedianDlg, [&seen] {
        MedianDlg->ButtonOK->click();
        AnswerNextBox(seen);
        MedianDlg->ButtonClose->click();
    });
    MainForm->AcMedianExecute();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "To undo this action click \"Process\"");
    EXPECT_EQ(seen.parent, MedianDlg);
    EXPECT_TRUE(MedianDlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(seen.staysOnTop);
    EXPECT_TRUE(seen.active);
    EXPECT_FALSE(MedianDlg->isVisible());
}

TEST_F(MessageBoxTest, MainWindowMessageHasTheMainWindowAsParent) {
    SeenBox seen;
    AnswerNextBox(seen);
    MainForm->FilterClick();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, "No image is loaded.");
    EXPECT_EQ(seen.parent, MainForm);
    EXPECT_FALSE(seen.staysOnTop);
    EXPECT_TRUE(seen.active);
}
