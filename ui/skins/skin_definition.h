// One skin as read from a ".mskn" file: a Qt style sheet plus the palette colours
// named in the file's header (format described in themes/README.md).
#pragma once

#include <QPalette>
#include <QString>

struct SkinDefinition {
    bool loaded = false; // false: missing, unreadable or oversized file (plain look)
    QString name;        // the "@name" header line, for people reading the file
    QString styleSheet;  // everything after the header, handed to Qt unchanged
    QPalette palette;    // only the roles the header names are set (resolved)
};

// Larger files are not skins; reading stops before taking that much memory.
inline constexpr qint64 kMaxSkinFileBytes = 1024 * 1024;

// Splits the text of a skin file into header and style sheet. Header lines with
// an unknown directive, role or colour are skipped so the rest still applies.
SkinDefinition ParseSkin(const QString& text);

// Reads and parses a skin file; `loaded` is false when it cannot be read.
SkinDefinition ReadSkinFile(const QString& fileName);
