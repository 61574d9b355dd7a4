#pragma once
// The program's one message box: every message the desktop program shows goes
// through TMessageBox::Execute, a modal box with one OK button, in front of the window
// it belongs to and centred on it.
// Tests replace the sinks to read the texts instead of answering a modal box.

#include <QString>
#include <functional>

class QWidget;

class TMessageBox {
public:
    using Sink = std::function<void(const QString& text)>;
    using QuestionSink = std::function<bool(const QString& text)>;

    // Shows the text and waits until the user closes the box. The box's parent is the
    // owner's window, or the modal dialog in front, or the main window.
    void Execute(const QString& text, QWidget* owner = nullptr);
    // Asks a yes/no question; true when the user answers yes.
    bool Ask(const QString& text, QWidget* owner = nullptr);

    void SetSink(Sink sink) { m_fnSink = std::move(sink); }
    void SetQuestionSink(QuestionSink sink) { m_fnQuestion = std::move(sink); }

private:
    Sink m_fnSink;
    QuestionSink m_fnQuestion;
};

// Shows a text through the main window's message box, or through a plain one when
// no main window exists (an error before start-up finished or after it closed).
void ShowProgramMessage(const QString& text, QWidget* owner = nullptr);
