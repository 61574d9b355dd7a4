#pragma once
// The glyphs of the main window's tool bar buttons, drawn in code so that the program
// ships no image files for them.

#include <QIcon>

enum class ToolGlyph {
    kOpen,
    kSave,
    kCascade,
    kTileVertically,
    kTileHorizontally,
    kZoomIn,
    kZoomOut,
    kActualSize,
    kChangeSkin,
};

QIcon MakeToolGlyph(ToolGlyph glyph);
