#pragma once
// Drives a modal dialog through its widgets from inside its own event loop. A dialog
// the script leaves open is closed afterwards, so that a failing test ends instead of
// waiting for a user.

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

inline void WhenShown(QDialog* dialog, std::function<void()> script, bool* leftOpen = nullptr) {
    QTimer::singleShot(0, dialog, [dialog, script = std::move(script), leftOpen] {
        QApplication::setActiveWindow(dialog);
        QApplication::processEvents();
        script();
        if (dialog->isVisible()) {
            if (leftOpen)
                *leftOpen = true;
            dialog->done(QDialog::Rejected);
        }
    });
}
