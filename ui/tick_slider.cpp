#include "ui/tick_slider.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStylePainter>
#include <QToolTip>

TTickSlider::TTickSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    connect(this, &QSlider::valueChanged, this, &TTickSlider::ShowValue);
    connect(this, &QSlider::sliderPressed, this, &TTickSlider::ShowValue);
    setToolTip(ValueText());
}

QString TTickSlider::ValueText() const {
    return m_sValueFormat.arg(value());
}

void TTickSlider::SetValueFormat(const QString& format) {
    m_sValueFormat = format;
    setToolTip(ValueText());
}

void TTickSlider::ShowValue() {
    setToolTip(ValueText());
    // While the user moves it (the mouse on the handle, or the keys of the focused
    // slider), the number shows above the handle; a change from code shows nothing.
    if (!isVisible() || !(isSliderDown() || hasFocus()))
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QPoint at = mapToGlobal(QPoint(handle.center().x(), handle.top()));
    QToolTip::showText(at - QPoint(0, 2 * fontMetrics().height()), ValueText(), this);
}

QList<int> TTickSlider::TickPositions() const {
    QList<int> positions;
    if (tickPosition() == NoTicks || maximum() <= minimum())
        return positions;
    QStyleOptionSlider option;
    initStyleOption(&option);
    // A value's mark sits under the middle of the handle standing at that value.
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const int length = handle.width();
    const int span = std::max(1, groove.width() - length);
    const int interval = tickInterval() > 0 ? tickInterval() : std::max(1, pageStep());
    auto at = [&](int value) {
        return groove.left() + length / 2 +
               QStyle::sliderPositionFromValue(minimum(), maximum(), value, span,
                                               option.upsideDown);
    };
    for (int value = minimum(); value <= maximum(); value += interval)
        positions << at(value);
    if (positions.last() != at(maximum()))
        positions << at(maximum());
    return positions;
}

void TTickSlider::paintEvent(QPaintEvent*) {
    // QSlider's own drawing without its tick marks, then the marks on top of it.
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);

    const QList<int> ticks = TickPositions();
    if (ticks.isEmpty())
        return;
    painter.setPen(TickColour());
    for (const auto& [top, bottom] : TickRows()) {
        for (int x : ticks)
            painter.drawLine(x, top, x, bottom);
    }
}

QColor TTickSlider::TickColour() const {
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                           QPalette::WindowText);
}

QList<QPair<int, int>> TTickSlider::TickRows() const {
    QList<QPair<int, int>> rows;
    if (tickPosition() == NoTicks)
        return rows;
    // Marks of four pixels along the slider's edge, where the style leaves room for
    // them; a skin's handle may be drawn larger than its rectangle, never to the edge.
    const int length = 4;
    if (tickPosition() & TicksBelow)
        rows.append({height() - length, height() - 1});
    if (tickPosition() & TicksAbove)
        rows.append({0, length - 1});
    return rows;
}
