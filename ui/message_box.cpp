#include "ui/message_box.h"

#include "ui/main_form.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

namespace {

// The window a message belongs to: the one given, else the modal dialog in front
// (a message of a dialog's command), else the main window.
QWidget* OwnerFor(QWidget* owner) {
    if (owner)
        return owner->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return MainForm;
}

int RunBox(QMessageBox& box, QWidget* owner) {
    // A box over a window that stays on top must stay on top too, or it opens behind
    // it and the program looks hung. QMessageBox sets its own widget flags when it
    // shows, so the hint goes onto its window once that exists.
    const bool onTop = owner && owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::ApplicationModal);
    QTimer::singleShot(0, &box, [&box, onTop] {
        if (QWindow* window = box.windowHandle(); window && onTop)
            window->setFlag(Qt::WindowStaysOnTopHint, true);
        box.raise();
        box.activateWindow();
    });
    return box.exec();
}

} // namespace

void TMessageBox::Execute(const QString& text, QWidget* owner) {
    if (m_fnSink) {
        m_fnSink(text);
        return;
    }
    QWidget* parent = OwnerFor(owner);
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, parent);
    RunBox(box, parent);
}

bool TMessageBox::Ask(const QString& text, QWidget* owner) {
    if (m_fnQuestion)
        return m_fnQuestion(text);
    QWidget* parent = OwnerFor(owner);
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return RunBox(box, parent) == QMessageBox::Yes;
}

void ShowProgramMessage(const QString& text, QWidget* owner) {
    if (MainForm) {
        MainForm->TeMessage1.Execute(text, owner);
        return;
    }
    TMessageBox plain;
    plain.Execute(text, owner);
}
