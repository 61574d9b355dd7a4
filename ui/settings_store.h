#pragma once
// What the desktop program remembers between runs (QSettings): the skin, the sliders
// and the mode, the main window's geometry, the JPEG quality and EXIF choice, the open
// and save folders and the recent files. Nothing stored means the program starts
// exactly as it always has.

#include <QSettings>

#include <memory>

class TMainForm;

// The program's settings (organisation and application "Quellmark").
std::unique_ptr<QSettings> ProgramSettings();

// Applies what is stored to the windows created at start-up, before they show.
void RestoreSettings(TMainForm& form);
// Stores the current choices; run when the program ends.
void StoreSettings(const TMainForm& form);
// Stores the recent files and the open folder at once (after every open).
void StoreOpenedFiles(const TMainForm& form);
// Stores the folder of the last save at once.
void StoreSaveFolder(const TMainForm& form);
