#pragma once
// Shows the hourglass cursor for the lifetime of the guard; the previous cursor comes
// back on every way out of the scope, a failure or an exception included.

#include <QGuiApplication>

class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { Restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Restores the cursor before the guard ends (the open command restores it before
    // it runs Process); later calls do nothing.
    void Restore() {
        if (m_bActive) {
            m_bActive = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_bActive = true;
};
