// The eight skins the build places beside the executables: each is read, parsed
// by Qt without complaint, sets its palette, and gives a look of its own.
#include "skin_showcase.h"

#include "ui/skins/program_directory.h"
#include "ui/skins/skin_definition.h"
#include "ui/skins/skin_menu.h"
#include "ui/skins/theme_engine.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList g_warnings;

// Qt reports a style sheet it cannot parse, or a property it does not know, only
// as a warning; other platform chatter is not about the skins.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const bool aboutSheets = text.contains(QLatin1String("stylesheet"), Qt::CaseInsensitive) ||
                             text.contains(QLatin1String("property"), Qt::CaseInsensitive);
    if (type != QtDebugMsg && type != QtInfoMsg && aboutSheets)
        g_warnings << text;
}

class ShippedSkins : public testing::Test {
protected:
    ShippedSkins() : m_menu(m_engine) {
        SetProgramDirectory(QString()); // the test runs in the build's bin folder
        g_warnings.clear();
        m_previousHandler = qInstallMessageHandler(CollectWarnings);
    }
    ~ShippedSkins() override {
        qInstallMessageHandler(m_previousHandler);
        m_engine.SetSkinFile(QString());
    }

    TeThemeEngine m_engine;
    TSkinMenu m_menu;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(ShippedSkins, EveryMenuSkinLoadsWithPaletteAndCleanStyleSheet) {
    for (QAction* item : m_menu.actions()) {
        if (TSkinMenu::SkinFileName(item).isEmpty())
            continue;
        SCOPED_TRACE(item->text().toStdString());
        item->trigger();
        ASSERT_TRUE(m_engine.SkinLoaded()) << m_engine.SkinFile().toStdString();
        const SkinDefinition skin = ReadSkinFile(m_engine.SkinFile());
        EXPECT_FALSE(skin.name.isEmpty());
        EXPECT_EQ(qApp->styleSheet(), skin.styleSheet);
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base,
                                         QPalette::Text, QPalette::Button, QPalette::Highlight}) {
            EXPECT_TRUE(skin.palette.isBrushSet(QPalette::Active, role)) << role;
            EXPECT_EQ(QApplication::palette().color(role), skin.palette.color(role)) << role;
        }
        RenderSkinShowcase(); // polishing every kind of control parses the whole sheet
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
        g_warnings.clear();
    }
}

TEST_F(ShippedSkins, BrokenSheetIsNoticed) {
    // Shows that the check above would see a skin Qt cannot read.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("broken.mskn"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QWidget { qproperty-noSuchThing: 3; }\nQPushButton { color: red; ");
    file.close();
    m_engine.SetSkinFile(file.fileName());
    RenderSkinShowcase();
    EXPECT_FALSE(g_warnings.isEmpty());
}

TEST_F(ShippedSkins, EachMenuItemGivesADistinctLook) {
    QList<QImage> looks;
    for (QAction* item : m_menu.actions()) {
        item->trigger();
        const QImage look = RenderSkinShowcase();
        for (int i = 0; i < looks.size(); ++i)
            EXPECT_NE(look, looks[i]) << item->text().toStdString() << " looks like "
                                      << m_menu.actions()[i]->text().toStdString();
        looks << look;
    }
}

} // namespace
