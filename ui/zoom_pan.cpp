#include "ui/zoom_pan.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/scroll_bar.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The zoom commands' step.
constexpr double kZoomStep = 0.2;
// One notch of a common wheel.
constexpr int kNotch = 120;

} // namespace

TZoomPan::TZoomPan(TImgForm* form) : QObject(form), m_pForm(form) {
    form->installEventFilter(this);
    form->setMouseTracking(true);
}

bool TZoomPan::Scrollable() const {
    return !m_pForm->ScrollBar_Hor->isHidden() || !m_pForm->ScrollBar_Vert->isHidden();
}

void TZoomPan::UpdateCursor() {
    if (m_bDragging)
        m_pForm->setCursor(Qt::ClosedHandCursor);
    else if (Scrollable())
        m_pForm->setCursor(Qt::OpenHandCursor);
    else
        m_pForm->unsetCursor();
}

void TZoomPan::ScrollTo(int horizontal, int vertical) {
    // The bars clamp to their ranges; the other window follows as it does when the
    // user moves this window's bars.
    m_pForm->ScrollBar_Hor->SetPosition(horizontal);
    m_pForm->ScrollBar_Vert->SetPosition(vertical);
    if (MainForm)
        MainForm->SyncScroll(m_pForm, m_pForm->ScrollBar_Hor->Position(),
                             m_pForm->ScrollBar_Vert->Position());
}

bool TZoomPan::Wheel(QWheelEvent* event) {
    if (!MainForm || !MainForm->m_bImageLoaded)
        return false;
    const QPoint angle = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // Whole zoom steps; a fine-grained wheel adds up to one.
        m_nZoomDelta += angle.y() != 0 ? angle.y() : angle.x();
        const int steps = m_nZoomDelta / kNotch;
        m_nZoomDelta -= steps * kNotch;
        if (steps != 0)
            MainForm->ZoomAround(m_pForm, steps, m_pForm->WindowPixels(event->position()));
        return true;
    }
    // A touchpad says how far in pixels; a wheel says how many notches.
    QPoint distance = event->pixelDelta();
    if (distance.isNull())
        distance = angle * kWheelStep / kNotch;
    else
        distance = m_pForm->WindowPixels(QPointF(distance));
    if (event->modifiers() & Qt::ShiftModifier)
        distance = QPoint(distance.y(), distance.x());
    ScrollTo(m_pForm->ScrollBar_Hor->Position() - distance.x(),
             m_pForm->ScrollBar_Vert->Position() - distance.y());
    return true;
}

bool TZoomPan::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pForm)
        return false;
    switch (event->type()) {
    case QEvent::Wheel:
        return Wheel(static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !Scrollable())
            return false;
        m_bDragging = true;
        m_ptDragStart = m_pForm->WindowPixels(mouse->position());
        m_nStartH = m_pForm->ScrollBar_Hor->Position();
        m_nStartV = m_pForm->ScrollBar_Vert->Position();
        UpdateCursor();
        return false; // the frame still activates the window
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_bDragging && (mouse->buttons() & Qt::LeftButton)) {
            // The picture moves with the hand: dragging right shows what lies left.
            const QPoint moved = m_pForm->WindowPixels(mouse->position()) - m_ptDragStart;
            ScrollTo(m_nStartH - moved.x(), m_nStartV - moved.y());
            return true;
        }
        m_bDragging = false;
        UpdateCursor();
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_bDragging) {
            m_bDragging = false;
            UpdateCursor();
            return true;
        }
        return false;
    case QEvent::Enter:
    case QEvent::Resize:
        UpdateCursor();
        return false;
    default:
        return false;
    }
}

void TMainForm::ZoomAround(TImgForm* form, int steps, QPoint point) {
    if (!m_bImageLoaded || form == nullptr || steps == 0)
        return;
    // The picture point under the cursor, in picture pixels (not rounded).
    const double zoom = form->Zoom();
    const double x = (point.x() + form->ScrollBar_Hor->Position()) / zoom;
    const double y = (point.y() + form->ScrollBar_Vert->Position()) / zoom;
    const double delta = steps * kZoomStep;
    SrcImgForm->ZoomBy(delta);
    TrgImgForm->ZoomBy(delta);
    // Back under the cursor at the new zoom, as far as the scroll ranges allow.
    const double now = form->Zoom();
    form->ScrollBar_Hor->SetPosition(int(std::floor(x * now - point.x() + 0.5)));
    form->ScrollBar_Vert->SetPosition(int(std::floor(y * now - point.y() + 0.5)));
    SyncScroll(form, form->ScrollBar_Hor->Position(), form->ScrollBar_Vert->Position());
}

void TMainForm::FitToWindowExecute() {
    if (!m_bImageLoaded)
        return;
    // The largest whole percent at which the picture fits the window without bars.
    const rastra::GDIImage& picture = *SrcImgForm->m_pImage;
    const QSize view = SrcImgForm->WindowPixelSize();
    if (picture.m_nWidth < 1 || picture.m_nHeight < 1 || view.isEmpty())
        return;
    const double fit = std::min(double(view.width()) / picture.m_nWidth,
                                double(view.height()) / picture.m_nHeight);
    // Whole percent, rounded down, so the picture fits (SetZoom rounds to nearest).
    const double zoom = std::floor(fit * 100.0 + 1e-9) / 100.0;
    SrcImgForm->SetZoom(zoom);
    TrgImgForm->SetZoom(zoom);
}
