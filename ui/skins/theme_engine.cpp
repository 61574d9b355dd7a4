#include "ui/skins/theme_engine.h"

#include "ui/skins/skin_definition.h"

#include <QApplication>
#include <QPalette>

TeThemeEngine::TeThemeEngine(QObject* parent) : QObject(parent) {}

void TeThemeEngine::SetSkinFile(const QString& fileName) {
    m_sSkinFile = fileName;
    const SkinDefinition skin = fileName.isEmpty() ? SkinDefinition{} : ReadSkinFile(fileName);
    m_bSkinLoaded = skin.loaded;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The palette goes first: setting the style sheet repolishes every widget,
        // and the sheet's rules are resolved against the palette in force then.
        // A default-constructed palette sets no role, which gives back the style's
        // own colours, so the plain look is exactly the look before any skin.
        QApplication::setPalette(skin.loaded ? skin.palette : QPalette());
        qApp->setStyleSheet(skin.loaded ? skin.styleSheet : QString());
    }
    emit SkinFileChanged(m_sSkinFile);
}
