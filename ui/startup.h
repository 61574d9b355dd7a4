#pragma once
// Start-up of the desktop program: creates the windows once each, in the program's
// order, names and tiles the image windows; and tears them down at the end.

#include <functional>

class TAboutBox;
class TMainForm;

extern TAboutBox* AboutBox;

// Creates the main window, the result window, the source window, the median dialog,
// the about box, the Image Size dialog and the JPEG parameters dialog, sets the image
// windows' caption prefixes and titles and tiles them side by side (source at the left). Sets the
// global window pointers. makeMainForm, when given, constructs the main window (a test's own kind
// of it).
void CreateForms(const std::function<TMainForm*()>& makeMainForm = {});
// Destroys what CreateForms made; the global pointers are null afterwards.
void DestroyForms();
