#pragma once
// An image window's scroll bar, counted the way the window's layout counts: a maximum
// (the content size), a page size (the view size) and a position from 0 up to
// maximum - page size. positionChanged is raised only when the position changes.

#include <QScrollBar>

class TScrollBar : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int kThickness = 13;

    explicit TScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    int Min() const { return 0; }
    int Max() const { return m_nMax; }
    int PageSize() const { return m_nPageSize; }
    int Position() const { return value(); }

    // Sets maximum and page size; the position is clamped to the new range.
    void SetRange(int maximum, int pageSize);
    void SetPosition(int position) { setValue(position); }

private:
    int m_nMax = 0;
    int m_nPageSize = 0;
};
