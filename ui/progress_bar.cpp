#include "ui/progress_bar.h"

#include <QCoreApplication>

#include <algorithm>

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    setRange(0, 100);
    setValue(0);
}

void TProgressBar::SetMax(int maximum) {
    setRange(0, std::max(1, maximum));
}

int TProgressBar::Percent(int position) const {
    return int(qint64(position) * 100 / std::max(1, maximum()));
}

void TProgressBar::SetPosition(int position) {
    position = std::clamp(position, minimum(), maximum());
    const int before = Percent(value());
    setValue(position);
    if (Percent(position) != before) {
        repaint();
        ++m_nEventRounds;
        QCoreApplication::processEvents();
    }
}
