// The "?" menu's help commands: each hands its target to ShellOpen.
#pragma once

#include <QString>

#include <functional>

QString HelpFilePath();     // program directory + "readme.chm"
QString HtmlHelpPath();     // program directory + "help/index.htm", the same pages as HTML
QString TutorialFilePath(); // program directory + "quellmark.htm"

// "&Help": readme.chm when the desktop has a program for it, else the HTML pages in
// the browser (when they are there; otherwise readme.chm for the desktop to report).
void OpenHelp();
void OpenTutorial();    // "Animated &Tutorial"
void OpenWebSite();     // "&Web site" and the about box's home page label
void OpenSupportMail(); // the about box's support address: a new mail

// Whether the desktop has a program that opens CHM files. The default asks the
// desktop's MIME database (xdg-mime); tests install their own answer. An empty
// function restores the default; the one replaced is returned.
using ChmHandlerProbe = std::function<bool()>;
bool ChmHandlerAvailable();
ChmHandlerProbe SetChmHandlerProbe(ChmHandlerProbe probe);
