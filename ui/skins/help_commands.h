// The "?" menu's help commands: each hands its target to ShellOpen.
#pragma once

#include <QString>

QString HelpFilePath();     // program directory + "readme.chm"
QString TutorialFilePath(); // program directory + "quellmark.htm"

void OpenHelp();        // "&Help"
void OpenTutorial();    // "Animated &Tutorial"
void OpenWebSite();     // "&Web site" and the about box's home page label
void OpenSupportMail(); // the about box's support address: a new mail
