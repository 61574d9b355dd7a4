#include "ui/message_box.h"

#include "ui/main_form.h"

#include <QApplication>
#include <QMessageBox>

void TMessageBox::Execute(const QString& text) {
    if (m_fnSink) {
        m_fnSink(text);
        return;
    }
    // No parent: the box is centred on the screen, not on a window.
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok);
    box.exec();
}

bool TMessageBox::Ask(const QString& text) {
    if (m_fnQuestion)
        return m_fnQuestion(text);
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowProgramMessage(const QString& text) {
    if (MainForm) {
        MainForm->TeMessage1.Execute(text);
        return;
    }
    TMessageBox plain;
    plain.Execute(text);
}
