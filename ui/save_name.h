#pragma once
// The name "Save as ..." writes: the extension of the file type chosen in the save
// dialog (1 BMP, 2 JPEG, 3 PNG) replaces an extension typed in the file-name part.

#include <QString>

// ".bmp", ".jpg" or ".png" for the dialog's file type (any other type gives ".bmp").
QString ExtensionForFileType(int fileType);

// The file type the save dialog preselects for its default extension: 2 only for
// exactly ".jpg", 3 only for exactly ".png", 1 otherwise.
int FileTypeForDefaultExt(const QString& defaultExt);

// The chosen name with everything from the last full stop of its file-name part
// dropped, then the type's extension appended. A full stop in a folder name does not
// count, so ".../my.photos/result" becomes ".../my.photos/result.bmp".
QString SaveFileName(const QString& chosenName, int fileType);
