// The skin engine: a real skin reaches the whole application, and the empty
// name or an unreadable file gives back the plain look without a message.
#include "ui/skins/theme_engine.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

// Root reads every file whatever its permissions (and CI runs as root), so there the check
// runs in a child process that gives up root first; the folder is opened to others so that
// the file's own permissions are what refuses the reading.
TEST_F(ThemeEngineTest, UnreadableFileGivesPlainLook) {
    ASSERT_TRUE(QFile(m_skin).setPermissions(QFileDevice::WriteOwner));
    auto check = [this] {
        if (QFile(m_skin).open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "the skin file is readable\n");
            return false;
        }
        m_engine.SetSkinFile(m_skin);
        return !m_engine.SkinLoaded() && qApp->styleSheet().isEmpty() &&
               QApplication::palette() == m_plain;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    ASSERT_TRUE(QFile(m_dir.path())
                    .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ExeOther));
    // The child starts the test program afresh rather than forking this one, whose Qt
    // threads a fork would leave behind in an unknown state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The child made a folder of its own and leaves without destructors: it hands the
            // folder to the user it becomes, who may then remove it (the file stays root's and
            // unreadable), so that no run leaves a folder in the temporary directory.
            const uid_t nobody = 65534;
            const QByteArray folder = QFile::encodeName(m_dir.path());
            if (chown(folder.constData(), nobody, nobody) != 0 || setgroups(0, nullptr) != 0 ||
                setgid(nobody) != 0 || setuid(nobody) != 0 || geteuid() == 0) {
                std::fprintf(stderr, "could not give up root\n");
                std::_Exit(2);
            }
            const bool plain = check();
            m_engine.SetSkinFile(QString());
            QDir(m_dir.path()).removeRecursively();
            std::_Exit(plain ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
