// Each slider tells its position: as its tool tip, and beside the handle while the
// user moves it (not when code sets it).

#include "tests/ui/ui_fixture.h"

#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/median_dialog.h"
#include "ui/track_bar.h"

#include <QApplication>
#include <QTest>
#include <QToolTip>

using SliderValuesTest = UiTest;

TEST_F(SliderValuesTest, EachSliderShowsItsValueWhileItMoves) {
    JPGQuality->show();
    MedianDlg->show();
    QApplication::processEvents();
    TTickSlider* sliders[] = {MainForm->TB_RngQuant, JPGQuality->QualityBar, MedianDlg->TB_Rad};
    for (TTickSlider* slider : sliders) {
        SCOPED_TRACE(slider->objectName().toStdString());
        QToolTip::hideText();
        // From code: the tool tip follows, nothing pops up.
        slider->setValue(slider->minimum() + 1);
        EXPECT_EQ(slider->toolTip(), QString::number(slider->minimum() + 1));
        EXPECT_FALSE(QToolTip::isVisible());
        // Moved by the user: the number shows.
        QApplication::setActiveWindow(slider->window());
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(slider->toolTip(), slider->ValueText());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), slider->ValueText());
        slider->clearFocus();
    }
    JPGQuality->hide();
    MedianDlg->hide();
}
