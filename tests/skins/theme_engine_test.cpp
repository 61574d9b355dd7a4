// The skin engine: a real skin reaches the whole application, and the empty
// name or an unreadable file gives back the plain look without a message.
#include "ui/skins/theme_engine.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ThemeEngineTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_plain = QApplication::palette();
        m_skin = m_dir.filePath("test.mskn");
        QFile file(m_skin);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("@name Test\n@palette Window #123456\n@palette Disabled:Text #654321\n"
                   "QPushButton { color: #00ff00; }\n");
    }
    void TearDown() override { m_engine.SetSkinFile(QString()); }

    void ExpectPlainLook() {
        EXPECT_FALSE(m_engine.SkinLoaded());
        EXPECT_TRUE(qApp->styleSheet().isEmpty());
        EXPECT_EQ(QApplication::palette(), m_plain);
    }

    QTemporaryDir m_dir;
    QPalette m_plain;
    QString m_skin;
    TeThemeEngine m_engine;
};

TEST_F(ThemeEngineTest, AppliesStyleSheetAndPaletteToEveryWindow) {
    QPushButton before; // exists before the skin changes
    QSignalSpy changed(&m_engine, &TeThemeEngine::SkinFileChanged);
    m_engine.setProperty("skinFile", m_skin);

    EXPECT_EQ(m_engine.SkinFile(), m_skin);
    EXPECT_TRUE(m_engine.SkinLoaded());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), m_skin);
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QPushButton { color: #00ff00; }\n"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(0x123456));
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::Text), QColor(0x654321));

    QPushButton after;
    for (QPushButton* button : {&before, &after}) {
        button->ensurePolished();
        EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0x00ff00));
        EXPECT_EQ(button->palette().color(QPalette::Window), QColor(0x123456));
    }
}

TEST_F(ThemeEngineTest, NamesThatGiveNoSkinRestoreThePlainLook) {
    const QString names[] = {QString(), m_dir.filePath("missing.mskn"), m_dir.path()};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        m_engine.SetSkinFile(m_skin);
        ASSERT_TRUE(m_engine.SkinLoaded());
        m_engine.SetSkinFile(name);
        EXPECT_EQ(m_engine.SkinFile(), name);
        ExpectPlainLook();
    }
}

TEST_F(ThemeEngineTest, UnreadableFileGivesPlainLook) {
    QFile file(m_skin);
    ASSERT_TRUE(file.setPermissions(QFileDevice::WriteOwner));
    if (QFile(m_skin).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    m_engine.SetSkinFile(m_skin);
    ExpectPlainLook();
}

} // namespace
