// CaptionRoom: how large a control must be for its caption to show whole, so that the
// dialogs placed by hand can widen a column or deepen a row when a skin or the desktop's
// font asks for more than the size they were designed with.
#pragma once

#include <QSize>

class QWidget;

// The control's present size, grown by whatever its text lacks in the control's own font
// and style (labels, buttons, check boxes, radio buttons, drop-down lists); other
// controls keep their size.
QSize CaptionRoom(const QWidget* control);
