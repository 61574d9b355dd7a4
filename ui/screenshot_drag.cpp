#include "ui/screenshot_drag.h"

#include "ui/main_form.h"
#include "ui/track_bar.h"

#include <QCoreApplication>
#include <QMouseEvent>

void StartScreenshotDragIfAsked() {
    if (!MainForm)
        return;
    TTrackBar* bar = MainForm->TB_RngQuant;
    bar->setFocus();
    // A press on the groove right of the thumb: the preview appears at once, the
    // slider steps towards the press, and the preview follows 50 ms later.
    const QPointF local(bar->width() - 4, bar->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, local, bar->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
}
