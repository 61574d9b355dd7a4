// The skin menu: its nine items, their order and captions, the single check
// mark, and the file each item hands to the skin engine.
#include "ui/skins/skin_menu.h"

#include "ui/skins/program_directory.h"
#include "ui/skins/theme_engine.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Item {
    const char* objectName;
    const char* caption;
    const char* file; // "" for the plain look
};

// The menu's order.
const Item kItems[] = {
    {"CustomItem24", "Default", "steel.mskn"},
    {"CustomItem20", "Alien", "alien.mskn"},
    {"CustomItem21", "Cell Shaded", "cell_shaded.mskn"},
    {"CustomItem22", "Jezz", "jezz.mskn"},
    {"CustomItem23", "Web Mania", "wbmania.mskn"},
    {"CustomItem25", "XP blue", "xp_blue.mskn"},
    {"CustomItem26", "XP metal", "xp_metal.mskn"},
    {"CustomItem27", "XP stead", "xp_stead.mskn"},
    {"CustomItem28", "No skin", ""},
};

class SkinMenuTest : public testing::Test {
protected:
    SkinMenuTest() : m_menu(m_engine) { SetProgramDirectory(m_program.path()); }
    ~SkinMenuTest() override {
        SetProgramDirectory(QString());
        m_engine.SetSkinFile(QString());
    }

    QStringList CheckedItems() const {
        QStringList names;
        for (const QAction* action : m_menu.actions())
            if (action->isChecked())
                names << action->objectName();
        return names;
    }

    QString Themes() const { return m_program.path() + QStringLiteral("/themes/"); }

    QTemporaryDir m_program;
    TeThemeEngine m_engine;
    TSkinMenu m_menu;
};

TEST_F(SkinMenuTest, HasTheNineItemsInOrder) {
    const QList<QAction*> actions = m_menu.actions();
    ASSERT_EQ(actions.size(), int(std::size(kItems)));
    for (int i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(kItems[i].objectName);
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(kItems[i].objectName));
        EXPECT_EQ(actions[i]->text(), QLatin1String(kItems[i].caption));
        EXPECT_TRUE(actions[i]->isCheckable());
        EXPECT_EQ(TSkinMenu::SkinFileName(actions[i]), QLatin1String(kItems[i].file));
    }
    EXPECT_EQ(m_menu.objectName(), QStringLiteral("TePopupMenu1"));
    EXPECT_EQ(m_menu.CustomItem24, actions[0]);
    EXPECT_EQ(m_menu.CustomItem28, actions[8]);
}

TEST_F(SkinMenuTest, EachItemSelectsItsFileAndAloneCarriesTheMark) {
    QSignalSpy selected(&m_menu, &TSkinMenu::SkinSelected);
    for (const Item& item : kItems) {
        SCOPED_TRACE(item.objectName);
        QAction* action = m_menu.findChild<QAction*>(QLatin1String(item.objectName));
        ASSERT_NE(action, nullptr);
        action->trigger();
        const QString expected = *item.file ? Themes() + QLatin1String(item.file) : QString();
        EXPECT_EQ(m_engine.SkinFile(), expected);
        EXPECT_EQ(CheckedItems(), QStringList{QLatin1String(item.objectName)});
        ASSERT_FALSE(selected.isEmpty());
        EXPECT_EQ(selected.takeLast().at(0).value<QAction*>(), action);
    }
}

TEST_F(SkinMenuTest, NoSkinThenAlien) {
    m_menu.CustomItem28Click();
    EXPECT_TRUE(m_engine.SkinFile().isEmpty());
    EXPECT_EQ(CheckedItems(), QStringList{"CustomItem28"});
    m_menu.CustomItem20Click();
    EXPECT_EQ(m_engine.SkinFile(), Themes() + QStringLiteral("alien.mskn"));
    EXPECT_EQ(CheckedItems(), QStringList{"CustomItem20"});
}

TEST_F(SkinMenuTest, ChoosingTheCheckedItemAgainKeepsItsMark) {
    m_menu.CustomItem24->trigger();
    m_menu.CustomItem24->trigger(); // Qt's own toggle would have cleared it
    EXPECT_EQ(CheckedItems(), QStringList{"CustomItem24"});
    EXPECT_EQ(m_engine.SkinFile(), Themes() + QStringLiteral("steel.mskn"));
}

TEST(ProgramDirectoryTest, DefaultsToTheExecutablesDirectoryWithSeparator) {
    SetProgramDirectory(QString());
    EXPECT_EQ(ProgramDirectory(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QTemporaryDir dir;
    for (const QString& name : {dir.path(), dir.path() + QLatin1Char('/')}) {
        SetProgramDirectory(name);
        EXPECT_EQ(ProgramDirectory(), dir.path() + QLatin1Char('/'));
    }
    SetProgramDirectory(QString());
}

} // namespace
