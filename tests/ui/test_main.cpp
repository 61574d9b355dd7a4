// Runs the desktop program's tests on a QApplication of the program's own kind, on the
// offscreen platform unless the caller chose another, with the program's settings in a
// temporary folder of their own: the tests never read or change the developer's.

#include "ui/application.h"

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    if (!settings.isValid())
        return 1;
    // The offscreen platform's screen is 800 x 600 unless told otherwise, smaller than
    // the main window opens; a common desktop screen of 1920 x 1080 instead.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile screen(settings.filePath("screen.json"));
        if (screen.open(QIODevice::WriteOnly))
            screen.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1920,
                "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screen.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen.fileName()));
    }
    // Before the application exists, so that nothing reads the real folder first.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.filePath("config")));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(settings.filePath("system")));
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, settings.filePath("config"));
        QSettings::setPath(format, QSettings::SystemScope, settings.filePath("system"));
    }
    QuellmarkApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
