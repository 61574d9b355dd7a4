// TeThemeEngine: the program's skin engine. Its one setting is the skin file;
// setting it re-skins every window of the application at once. The empty name,
// or a file that cannot be read, gives Qt's plain look.
#pragma once

#include <QObject>
#include <QString>

class TeThemeEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString skinFile READ SkinFile WRITE SetSkinFile NOTIFY SkinFileChanged)

public:
    explicit TeThemeEngine(QObject* parent = nullptr);

    QString SkinFile() const { return m_sSkinFile; }
    // Reads `fileName` (a ".mskn" file) and applies it to the whole application.
    // No message is shown when the file is missing or unreadable.
    void SetSkinFile(const QString& fileName);
    // True when the current skin file was read; false means the plain look.
    bool SkinLoaded() const { return m_bSkinLoaded; }

signals:
    void SkinFileChanged(const QString& fileName);

private:
    QString m_sSkinFile;
    bool m_bSkinLoaded = false;
};
