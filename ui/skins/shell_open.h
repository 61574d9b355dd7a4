// Asking the desktop to "open" a file or address with its default handler.
// Everything the program hands to the desktop (help file, tutorial page, web
// page, mail address) goes through ShellOpen, so tests can capture it.
#pragma once

#include <QUrl>

#include <functional>

using ShellOpenFunction = std::function<void(const QUrl&)>;

// Hands `target` to the current shell-open function. The outcome is not examined:
// a file that cannot be opened is left to the desktop to report.
void ShellOpen(const QUrl& target);

// Installs `open` as the shell-open function and returns the one it replaces.
// An empty function restores the default (QDesktopServices::openUrl).
ShellOpenFunction SetShellOpen(ShellOpenFunction open);
