// Slider tick marks in every skin: a skin that styles a slider takes its drawing over
// and Qt then leaves the marks out, so the sliders draw their own. Checked on the
// pixels the sliders put on the screen.

#include "ui_fixture.h"

#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/median_dialog.h"
#include "ui/skins/skin_menu.h"
#include "ui/startup.h"
#include "ui/track_bar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionSlider>

namespace {

// Whether any pixel of column x within the rows carries the colour.
bool ColumnHas(const QImage& image, int x, QPair<int, int> rows, QColor colour) {
    for (int y = rows.first; y <= rows.second; ++y) {
        if (image.pixel(x, y) == colour.rgba())
            return true;
    }
    return false;
}

// The columns the handle covers, where it may hide a mark or reach into their rows.
QPair<int, int> HandleColumns(const QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option,
                                                         QStyle::SC_SliderHandle, slider);
    return {handle.left() - 1, handle.right() + 1};
}

// Every mark drawn at its place and nothing of the mark's colour halfway between two.
void ExpectTicksDrawn(TTickSlider* slider, int expectedCount, const std::string& where) {
    const QList<int> ticks = slider->TickPositions();
    ASSERT_EQ(ticks.size(), expectedCount) << where;
    const QImage image = slider->grab().toImage();
    const QColor colour = slider->TickColour();
    const QPair<int, int> handle = HandleColumns(slider);
    for (const auto& rows : slider->TickRows()) {
        ASSERT_GE(rows.first, 0) << where;
        ASSERT_LT(rows.second, image.height()) << where;
        for (int i = 0; i < ticks.size(); ++i) {
            EXPECT_TRUE(ColumnHas(image, ticks[i], rows, colour)) << where << " mark " << i;
            const int between = (ticks[i] + (i > 0 ? ticks[i - 1] : 0)) / 2;
            if (i > 0 && ticks[i] - ticks[i - 1] >= 3 &&
                (between < handle.first || between > handle.second)) {
                EXPECT_FALSE(ColumnHas(image, between, rows, colour))
                    << where << " between marks " << i - 1 << " and " << i;
            }
        }
    }
}

} // namespace

using TicksTest = UiTest;

TEST_F(TicksTest, EverySliderDrawsItsMarksInEverySkin) {
    JPGQuality->show();
    MedianDlg->show();
    MainForm->AdvancedModeCheck->setChecked(true);
    for (QAction* skin : MainForm->TePopupMenu1->actions()) {
        skin->trigger();
        QApplication::processEvents();
        const std::string name = skin->text().toStdString();
        // A mark every 5 positions: 0, 5, ..., 100; the quality 1, 6, ..., 96 and 100.
        ExpectTicksDrawn(MainForm->TB_RngQuant, 21, name + " TB_RngQuant");
        ExpectTicksDrawn(MainForm->TB_DeRngQuant, 21, name + " TB_DeRngQuant");
        ExpectTicksDrawn(MainForm->TB_StretchContrast, 21, name + " TB_StretchContrast");
        ExpectTicksDrawn(MainForm->TB_NoiseAddition, 21, name + " TB_NoiseAddition");
        ExpectTicksDrawn(JPGQuality->QualityBar, 21, name + " QualityBar");
        ExpectTicksDrawn(MedianDlg->TB_Rad, 10, name + " TB_Rad");
    }
    JPGQuality->hide();
    MedianDlg->hide();
}

TEST_F(TicksTest, FirstSliderShowsMarksOnlyInAdvancedMode) {
    EXPECT_TRUE(MainForm->TB_RngQuant->TickPositions().isEmpty());
    EXPECT_TRUE(MainForm->TB_RngQuant->TickRows().isEmpty());
    MainForm->AdvancedModeCheck->setChecked(true);
    EXPECT_EQ(MainForm->TB_RngQuant->TickPositions().size(), 21);
    MainForm->AdvancedModeCheck->setChecked(false);
    EXPECT_TRUE(MainForm->TB_RngQuant->TickPositions().isEmpty());
}
