// The program's directory: where the executable lies, with a trailing separator.
// The skins ("themes/"), the help file and the tutorial page are looked up there.
#pragma once

#include <QString>

// Directory of the running executable, ending in '/'. Returns the override when
// one is set (tests point it at a folder of their own).
QString ProgramDirectory();

// Replaces the directory that ProgramDirectory() reports; an empty name goes back
// to the executable's directory. A trailing '/' is added when missing.
void SetProgramDirectory(const QString& directory);
