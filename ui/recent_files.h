#pragma once
// The File menu's list of recently opened photos: the last eight, newest first, each
// an item that opens it again.

#include <QObject>
#include <QStringList>

class QMenu;

class TRecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxFiles = 8;

    // Fills `menu` (a submenu of File) with the list; the menu is disabled while empty.
    explicit TRecentFiles(QMenu* menu, QObject* parent = nullptr);

    // Puts the file at the top (moving it up if listed already), keeping eight.
    void Add(const QString& fileName);
    // Takes the file off the list (one that no longer opens).
    void Remove(const QString& fileName);
    QStringList Files() const { return m_vFiles; }
    // Replaces the list (from the settings): duplicates and all past eight are dropped.
    void SetFiles(const QStringList& files);

    QMenu* Menu() const { return m_pMenu; }

signals:
    // An item was chosen.
    void Chosen(const QString& fileName);
    // The list changed (an open, a removal, "Clear list").
    void Changed();

private:
    void Rebuild();

    QMenu* m_pMenu;
    QStringList m_vFiles;
};
