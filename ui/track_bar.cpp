#include "ui/track_bar.h"

#include <QMouseEvent>

TTrackBar::TTrackBar(QWidget* parent) : TTickSlider(parent) {
    setRange(0, 100);
    setTickInterval(5);
    setPageStep(10);
    setFocusPolicy(Qt::StrongFocus);
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    // Reported before the slider moves, so the preview shows the positions as they
    // stand when the button goes down.
    if (event->button() == Qt::LeftButton)
        emit MouseDown();
    TTickSlider::mousePressEvent(event);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    TTickSlider::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit MouseUp();
}
