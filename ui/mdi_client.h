#pragma once
// The main window's client area for the image windows: a QMdiArea whose background
// keeps one gradient over the whole area however little of it is drawn again.

#include <QMdiArea>

class TMdiClient : public QMdiArea {
    Q_OBJECT
public:
    using QMdiArea::QMdiArea;

protected:
    void paintEvent(QPaintEvent* event) override;
};
