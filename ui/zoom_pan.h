#pragma once
// Zooming and panning an image window with the mouse, the way photo viewers do: the
// wheel scrolls (with Shift, or a sideways wheel, across), Ctrl+wheel zooms around the
// cursor, and dragging with the left button moves the picture under a hand cursor.
// The other image window follows, as it does for the scroll bars.

#include <QObject>
#include <QPoint>

class TImgForm;

class TZoomPan : public QObject {
    Q_OBJECT
public:
    // Watches the window's events; owned by the window.
    explicit TZoomPan(TImgForm* form);

    // Window pixels scrolled by one notch of the wheel.
    static constexpr int kWheelStep = 60;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Wheel(class QWheelEvent* event);
    void UpdateCursor();
    bool Scrollable() const;
    void ScrollTo(int horizontal, int vertical);

    TImgForm* m_pForm;
    bool m_bDragging = false;
    QPoint m_ptDragStart;
    int m_nStartH = 0;
    int m_nStartV = 0;
    int m_nZoomDelta = 0; // wheel angle not yet worth a zoom step
};
