#pragma once
// A horizontal slider that draws its own tick marks. A skin that styles a slider's
// groove or handle takes the slider's drawing over, and Qt then leaves the ticks
// out; drawn here, they show in every skin and in the plain look alike.

#include <QSlider>

class TTickSlider : public QSlider {
    Q_OBJECT
public:
    explicit TTickSlider(QWidget* parent = nullptr);

    // The text that tells the position (its tool tip, and the tip shown beside the
    // handle while it moves): the position itself unless a format is set, e.g. "%1 %".
    QString ValueText() const;
    void SetValueFormat(const QString& format);

    // The x positions, in the slider's pixels, of the marks it draws (empty without
    // ticks): one per tick interval from the minimum, and one at the maximum.
    QList<int> TickPositions() const;
    // The rows the marks cover, first and last, below the handle and/or above it.
    QList<QPair<int, int>> TickRows() const;
    QColor TickColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowValue();

    QString m_sValueFormat = QStringLiteral("%1");
};
