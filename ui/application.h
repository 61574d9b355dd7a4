#pragma once
// The application object: a QApplication whose event delivery catches an exception
// that escapes a handler, shows its message and lets the event loop go on.

#include <QApplication>

class QuellmarkApplication : public QApplication {
public:
    QuellmarkApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
