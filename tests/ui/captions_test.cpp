// Every caption of every dialog shown whole, in every skin: the text measured in the
// control's own font and style against the room the control gives it. The same tests
// run again at 1.5x and 2x scale (see CMakeLists.txt).

#include "caption_fit.h"
#include "ui_fixture.h"

#include "ui/image_size_dialog.h"
#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/median_dialog.h"
#include "ui/skins/about_box.h"
#include "ui/skins/skin_menu.h"
#include "ui/startup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>

namespace {

class CaptionsTest : public UiTest {
protected:
    // Shows the window without a modal loop, long enough to lay it out and measure it.
    static QStringList Measure(QWidget* window, QWidget* part = nullptr) {
        window->show();
        QApplication::processEvents();
        QStringList clipped = ClippedCaptions(part ? part : window);
        if (window != MainForm)
            window->hide();
        return clipped;
    }

    static QList<QAction*> Skins() { return MainForm->TePopupMenu1->actions(); }
};

} // namespace

TEST_F(CaptionsTest, EveryDialogShowsItsCaptionsWholeInEverySkin) {
    const QList<QWidget*> dialogs = {JPGQuality, MedianDlg, FormImageResize, AboutBox};
    for (QAction* skin : Skins()) {
        skin->trigger();
        for (QWidget* dialog : dialogs) {
            const QStringList clipped = Measure(dialog);
            EXPECT_TRUE(clipped.isEmpty())
                << skin->text().toStdString() << ": " << clipped.join("; ").toStdString();
        }
    }
}

TEST_F(CaptionsTest, EveryDialogShowsItsCaptionsWholeInALargerDesktopFont) {
    // Desktops commonly default to 10 or 11 points where the offscreen platform uses 9.
    const QFont original = QApplication::font();
    QFont larger = original;
    larger.setPointSizeF(10);
    QApplication::setFont(larger);
    const QList<QWidget*> dialogs = {JPGQuality, MedianDlg, FormImageResize, AboutBox};
    for (QAction* skin : Skins()) {
        skin->trigger();
        for (QWidget* dialog : dialogs) {
            const QStringList clipped = Measure(dialog);
            EXPECT_TRUE(clipped.isEmpty())
                << skin->text().toStdString() << ": " << clipped.join("; ").toStdString();
        }
    }
    QApplication::setFont(original);
}

TEST_F(CaptionsTest, BottomPanelShowsItsCaptionsWholeInBothModesAndEverySkin) {
    for (QAction* skin : Skins()) {
        skin->trigger();
        for (bool advanced : {false, true}) {
            MainForm->AdvancedModeCheck->setChecked(advanced);
            const QStringList clipped = Measure(MainForm, MainForm->TePanel1);
            EXPECT_TRUE(clipped.isEmpty()) << skin->text().toStdString() << ", advanced "
                                           << advanced << ": " << clipped.join("; ").toStdString();
        }
    }
}
