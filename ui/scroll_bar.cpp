#include "ui/scroll_bar.h"

#include <algorithm>

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    // A scroll bar never takes the focus, so the window commands need not take it back.
    setFocusPolicy(Qt::NoFocus);
    setRange(0, 0);
    if (orientation == Qt::Horizontal)
        setFixedHeight(kThickness);
    else
        setFixedWidth(kThickness);
}

void TScrollBar::SetRange(int maximum, int pageSize) {
    m_nMax = maximum;
    m_nPageSize = pageSize;
    setPageStep(std::max(1, pageSize));
    setSingleStep(std::max(1, pageSize / 20));
    // The last position shows the end of the content at the end of the view.
    QScrollBar::setRange(0, std::max(0, maximum - pageSize));
}
