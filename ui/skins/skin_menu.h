// TSkinMenu: the "Change skin" pop-up menu (the main window's TePopupMenu1).
// Nine checkable items, exactly one checked; choosing one sets the skin engine's
// file to <program directory>themes/<file> ("No skin": the empty name).
#pragma once

#include <QMenu>

class QAction;
class TeThemeEngine;

class TSkinMenu : public QMenu {
    Q_OBJECT

public:
    // The engine must outlive the menu.
    explicit TSkinMenu(TeThemeEngine& engine, QWidget* parent = nullptr);

    // The skin file that an item stands for, without directory ("" for "No skin").
    static QString SkinFileName(const QAction* item);
    // The item with the check mark.
    QAction* CheckedItem() const;

    // In menu order.
    QAction* CustomItem24; // "Default"      steel.mskn
    QAction* CustomItem20; // "Alien"        alien.mskn
    QAction* CustomItem21; // "Cell Shaded"  cell_shaded.mskn
    QAction* CustomItem22; // "Jezz"         jezz.mskn
    QAction* CustomItem23; // "Web Mania"    wbmania.mskn
    QAction* CustomItem25; // "XP blue"      xp_blue.mskn
    QAction* CustomItem26; // "XP metal"     xp_metal.mskn
    QAction* CustomItem27; // "XP stead"     xp_stead.mskn
    QAction* CustomItem28; // "No skin"      (empty name)

public slots:
    void CustomItem20Click();
    void CustomItem21Click();
    void CustomItem22Click();
    void CustomItem23Click();
    void CustomItem24Click();
    void CustomItem25Click();
    void CustomItem26Click();
    void CustomItem27Click();
    void CustomItem28Click();

signals:
    // After every selection; the main window shows its tool bar's group
    // separators as plain bevel lines here, whatever the skin.
    void SkinSelected(QAction* item);

private:
    QAction* AddItem(const char* objectName, const char* caption, const char* fileName);
    void SelectSkin(QAction* item);

    TeThemeEngine& m_Engine;
};
