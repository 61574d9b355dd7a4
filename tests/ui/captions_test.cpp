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

TEST_F(CaptionsTest, EveryDialogShowsItsCaptionsWholeInTheCommonDesktopFonts) {
    // Desktops commonly default to 10 to 12 points (GNOME and KDE 10 or 11, large-text
    // settings 12 to 14) where the offscreen platform uses 9.
    const QFont original = QApplication::font();
    const QList<QWidget*> dialogs = {JPGQuality, MedianDlg, FormImageResize, AboutBox};
    for (qreal points : {10.0, 10.5, 11.0, 12.0, 13.0, 14.0}) {
        QFont larger = original;
        larger.setPointSizeF(points);
        QApplication::setFont(larger);
        for (QAction* skin : Skins()) {
            skin->trigger();
            for (QWidget* dialog : dialogs) {
                const QStringList clipped = Measure(dialog);
                EXPECT_TRUE(clipped.isEmpty()) << points << " pt, " << skin->text().toStdString()
                                               << ": " << clipped.join("; ").toStdString();
            }
        }
    }
    QApplication::setFont(original);
}

TEST_F(CaptionsTest, DialogsKeepTheirDesignedSizeWhereTheCaptionsFitAndComeBackToIt) {
    // The first start's font lays the fixed dialogs out as designed; a larger font grows
    // them, and going back to the first font gives the designed size again.
    struct Designed {
        QWidget* dialog;
        QSize size;
    };
    const Designed dialogs[] = {{FormImageResize, {377, 236}}, {AboutBox, {325, 212}}};
    const QFont original = QApplication::font();
    // Choosing the skin again has the style sheet take the application's new font.
    QAction* firstSkin = nullptr;
    for (QAction* skin : Skins())
        if (skin->isChecked())
            firstSkin = skin;
    ASSERT_NE(firstSkin, nullptr);
    // The median dialog is sizeable: it opens as designed, and only grows.
    EXPECT_EQ(MedianDlg->size(), QSize(226, 272));
    for (const Designed& d : dialogs) {
        Measure(d.dialog);
        EXPECT_EQ(d.dialog->size(), d.size) << d.dialog->windowTitle().toStdString();
    }
    QFont larger = original;
    larger.setPointSizeF(14);
    QApplication::setFont(larger);
    firstSkin->trigger();
    for (const Designed& d : dialogs) {
        Measure(d.dialog);
        EXPECT_GT(d.dialog->width(), d.size.width()) << d.dialog->windowTitle().toStdString();
        EXPECT_GT(d.dialog->height(), d.size.height()) << d.dialog->windowTitle().toStdString();
    }
    QApplication::setFont(original);
    firstSkin->trigger();
    for (const Designed& d : dialogs) {
        Measure(d.dialog);
        EXPECT_EQ(d.dialog->size(), d.size) << d.dialog->windowTitle().toStdString();
    }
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
