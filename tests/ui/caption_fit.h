#pragma once
// Measures the captions of a window against the controls that show them: a caption
// fits when its text, as the control's font and style draw it, lies whole inside the
// control, and the control lies whole inside its parent.

#include <QStringList>

class QWidget;

// One line per caption that does not fit ("QCheckBox 'Preserve EXIF information':
// needs 161 x 19, has 150 x 22"); empty when every caption shows whole.
QStringList ClippedCaptions(const QWidget* window);
