#include "ui/skins/skin_menu.h"

#include "ui/skins/program_directory.h"
#include "ui/skins/theme_engine.h"

#include <QAction>

namespace {

// The file name travels with the action, so SelectSkin needs no table of its own.
constexpr char kFileProperty[] = "skinFileName";

} // namespace

TSkinMenu::TSkinMenu(TeThemeEngine& engine, QWidget* parent) : QMenu(parent), m_Engine(engine) {
    setObjectName(QStringLiteral("TePopupMenu1"));
    CustomItem24 = AddItem("CustomItem24", "Default", "steel.mskn");
    CustomItem20 = AddItem("CustomItem20", "Alien", "alien.mskn");
    CustomItem21 = AddItem("CustomItem21", "Cell Shaded", "cell_shaded.mskn");
    CustomItem22 = AddItem("CustomItem22", "Jezz", "jezz.mskn");
    CustomItem23 = AddItem("CustomItem23", "Web Mania", "wbmania.mskn");
    CustomItem25 = AddItem("CustomItem25", "XP blue", "xp_blue.mskn");
    CustomItem26 = AddItem("CustomItem26", "XP metal", "xp_metal.mskn");
    CustomItem27 = AddItem("CustomItem27", "XP stead", "xp_stead.mskn");
    CustomItem28 = AddItem("CustomItem28", "No skin", "");

    connect(CustomItem20, &QAction::triggered, this, &TSkinMenu::CustomItem20Click);
    connect(CustomItem21, &QAction::triggered, this, &TSkinMenu::CustomItem21Click);
    connect(CustomItem22, &QAction::triggered, this, &TSkinMenu::CustomItem22Click);
    connect(CustomItem23, &QAction::triggered, this, &TSkinMenu::CustomItem23Click);
    connect(CustomItem24, &QAction::triggered, this, &TSkinMenu::CustomItem24Click);
    connect(CustomItem25, &QAction::triggered, this, &TSkinMenu::CustomItem25Click);
    connect(CustomItem26, &QAction::triggered, this, &TSkinMenu::CustomItem26Click);
    connect(CustomItem27, &QAction::triggered, this, &TSkinMenu::CustomItem27Click);
    connect(CustomItem28, &QAction::triggered, this, &TSkinMenu::CustomItem28Click);
}

QAction* TSkinMenu::AddItem(const char* objectName, const char* caption, const char* fileName) {
    QAction* item = addAction(QString::fromLatin1(caption));
    item->setObjectName(QLatin1String(objectName));
    item->setCheckable(true);
    item->setProperty(kFileProperty, QString::fromLatin1(fileName));
    return item;
}

QString TSkinMenu::SkinFileName(const QAction* item) {
    return item ? item->property(kFileProperty).toString() : QString();
}

QAction* TSkinMenu::CheckedItem() const {
    for (QAction* item : actions()) {
        if (item->isChecked())
            return item;
    }
    return nullptr;
}

void TSkinMenu::SelectSkin(QAction* item) {
    const QString fileName = SkinFileName(item);
    m_Engine.SetSkinFile(
        fileName.isEmpty() ? QString() : ProgramDirectory() + QLatin1String("themes/") + fileName);
    emit SkinSelected(item);
    // Qt has already toggled the item that was clicked; the marks are set from
    // scratch so that exactly one stays, even when the checked item is chosen again.
    for (QAction* other : actions())
        other->setChecked(false);
    item->setChecked(true);
}

void TSkinMenu::CustomItem20Click() {
    SelectSkin(CustomItem20);
}
void TSkinMenu::CustomItem21Click() {
    SelectSkin(CustomItem21);
}
void TSkinMenu::CustomItem22Click() {
    SelectSkin(CustomItem22);
}
void TSkinMenu::CustomItem23Click() {
    SelectSkin(CustomItem23);
}
void TSkinMenu::CustomItem24Click() {
    SelectSkin(CustomItem24);
}
void TSkinMenu::CustomItem25Click() {
    SelectSkin(CustomItem25);
}
void TSkinMenu::CustomItem26Click() {
    SelectSkin(CustomItem26);
}
void TSkinMenu::CustomItem27Click() {
    SelectSkin(CustomItem27);
}
void TSkinMenu::CustomItem28Click() {
    SelectSkin(CustomItem28);
}
