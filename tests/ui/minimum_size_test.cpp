// The main window at its smallest: every control of the tool bar and the bottom panel
// lies inside the window in both modes, and simple mode keeps the designed minimum.

#include "ui_fixture.h"

#include "ui/main_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QToolButton>

namespace {

// Controls of a panel that stick out of the panel or of the window, by name.
QStringList OutOfReach(QWidget* panel) {
    QStringList out;
    const QRect window = MainForm->rect();
    for (QWidget* control : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isHidden())
            continue;
        const QRect inWindow(control->mapTo(MainForm, QPoint(0, 0)), control->size());
        if (!panel->rect().contains(control->geometry()) || !window.contains(inWindow))
            out << (control->objectName().isEmpty()
                        ? QString::fromLatin1(control->metaObject()->className())
                        : control->objectName());
    }
    return out;
}

} // namespace

using MinimumSizeTest = UiTest;

TEST_F(MinimumSizeTest, EveryControlIsInsideTheSmallestWindowInBothModes) {
    for (bool advanced : {false, true, false}) {
        MainForm->AdvancedModeCheck->setChecked(advanced);
        MainForm->resize(MainForm->minimumSize());
        QApplication::processEvents();
        EXPECT_EQ(MainForm->size(), MainForm->minimumSize());
        EXPECT_TRUE(OutOfReach(MainForm->TePanel1).isEmpty())
            << "advanced " << advanced << ": "
            << OutOfReach(MainForm->TePanel1).join(", ").toStdString();
        EXPECT_TRUE(OutOfReach(MainForm->TePanel2).isEmpty())
            << OutOfReach(MainForm->TePanel2).join(", ").toStdString();
        // The frame's client area keeps room for the image windows.
        EXPECT_GT(MainForm->MdiArea->height(), 0);
    }
    // Simple mode keeps the designed minimum; the advanced row (to 723) widens it.
    EXPECT_EQ(MainForm->minimumSize(), QSize(600, 203));
    MainForm->AdvancedModeCheck->setChecked(true);
    EXPECT_GE(MainForm->minimumWidth(), 723);
}
