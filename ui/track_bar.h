#pragma once
// A repair slider of the bottom panel: a horizontal slider with its own ticks that also reports the
// mouse button going down and coming up anywhere on it (the live preview's triggers).

#include "ui/tick_slider.h"

class TTrackBar : public TTickSlider {
    Q_OBJECT
public:
    explicit TTrackBar(QWidget* parent = nullptr);

    int Position() const { return value(); }
    // Clamps to the range; valueChanged is raised only when the position changes.
    void SetPosition(int position) { setValue(position); }

signals:
    void MouseDown();
    void MouseUp();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
