#include "ui/mdi_client.h"

#include <QPaintEvent>
#include <QPainter>

void TMdiClient::paintEvent(QPaintEvent* event) {
    // A gradient relative to the filled rectangle would start again in every strip an
    // image window uncovers; filling the whole area through the clip of the repaint
    // keeps it one gradient.
    QPainter painter(viewport());
    painter.setClipRegion(event->region());
    painter.fillRect(viewport()->rect(), background());
}
