#include "ui/skins/program_directory.h"

#include <QCoreApplication>

namespace {

QString& Override() {
    static QString directory;
    return directory;
}

QString WithSeparator(QString directory) {
    if (!directory.endsWith(QLatin1Char('/')))
        directory += QLatin1Char('/');
    return directory;
}

} // namespace

QString ProgramDirectory() {
    if (!Override().isEmpty())
        return Override();
    // applicationDirPath() resolves the executable through /proc/self/exe, so a
    // program started through the bin/ symlink of an installation still finds the
    // files that were installed beside the real executable.
    return WithSeparator(QCoreApplication::applicationDirPath());
}

void SetProgramDirectory(const QString& directory) {
    Override() = directory.isEmpty() ? QString() : WithSeparator(directory);
}
