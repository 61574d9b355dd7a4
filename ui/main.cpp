// The desktop program's entry: start-up in the program's order, then the event loop.
// One optional argument names a JPEG file to open at start, as "Open" would.

#include "ui/application.h"
#include "ui/main_form.h"
#include "ui/settings_store.h"
#include "ui/startup.h"

#include <QStringList>
#include <QTimer>

int main(int argc, char** argv) {
    QuellmarkApplication app(argc, argv);
    CreateForms();
    // What the user chose in earlier runs; nothing stored leaves the start as it was.
    RestoreSettings(*MainForm);
    MainForm->show();

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        const QString file = arguments.at(1);
        // Opened once the window is on the screen, so the repair's progress shows.
        QTimer::singleShot(0, MainForm, [file] { MainForm->OpenFile(file); });
    }

    const int result = app.exec();
    StoreSettings(*MainForm);
    DestroyForms();
    return result;
}
