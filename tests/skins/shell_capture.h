// Replaces the shell-open function for one test and records what it was given.
#pragma once

#include "ui/skins/shell_open.h"

#include <QList>
#include <QUrl>

class ShellCapture {
public:
    ShellCapture() {
        m_previous = SetShellOpen([this](const QUrl& url) { opened.append(url); });
    }
    ~ShellCapture() { SetShellOpen(m_previous); }
    ShellCapture(const ShellCapture&) = delete;
    ShellCapture& operator=(const ShellCapture&) = delete;

    QList<QUrl> opened;

private:
    ShellOpenFunction m_previous;
};
