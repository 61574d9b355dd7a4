#include "ui/save_name.h"

QString ExtensionForFileType(int fileType) {
    switch (fileType) {
    case 2:
        return ".jpg";
    case 3:
        return ".png";
    default:
        return ".bmp";
    }
}

int FileTypeForDefaultExt(const QString& defaultExt) {
    if (defaultExt == ".jpg")
        return 2;
    if (defaultExt == ".png")
        return 3;
    return 1;
}

QString SaveFileName(const QString& chosenName, int fileType) {
    QString name = chosenName;
    const qsizetype nameStart = name.lastIndexOf('/') + 1;
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= nameStart)
        name.truncate(dot);
    return name + ExtensionForFileType(fileType);
}
