#include "ui/application.h"

#include "ui/message_box.h"

#include <exception>
#include <new>

QuellmarkApplication::QuellmarkApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // No display name of its own: Qt would append it to every frame's title, and the
    // main window's caption already begins with the program's name. Message boxes take
    // the application name.
    setApplicationName("Quellmark");
}

bool QuellmarkApplication::notify(QObject* receiver, QEvent* event) {
    // Qt terminates the program when an exception leaves an event handler; here the
    // handler's work is abandoned, the user sees why, and the loop carries on.
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        ShowProgramMessage("Out of memory.");
    } catch (const std::exception& e) {
        ShowProgramMessage(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowProgramMessage("An unexpected error occurred.");
    }
    return false;
}
