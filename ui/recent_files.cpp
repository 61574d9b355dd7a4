#include "ui/recent_files.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// One spelling per file, so that the same photo reached two ways is listed once.
QString Canonical(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

TRecentFiles::TRecentFiles(QMenu* menu, QObject* parent) : QObject(parent), m_pMenu(menu) {
    Rebuild();
}

void TRecentFiles::Add(const QString& fileName) {
    const QString file = Canonical(fileName);
    m_vFiles.removeAll(file);
    m_vFiles.prepend(file);
    while (m_vFiles.size() > kMaxFiles)
        m_vFiles.removeLast();
    Rebuild();
    emit Changed();
}

void TRecentFiles::Remove(const QString& fileName) {
    if (m_vFiles.removeAll(fileName) + m_vFiles.removeAll(Canonical(fileName)) == 0)
        return;
    Rebuild();
    emit Changed();
}

void TRecentFiles::SetFiles(const QStringList& files) {
    m_vFiles.clear();
    for (const QString& file : files) {
        if (!file.isEmpty() && !m_vFiles.contains(file) && m_vFiles.size() < kMaxFiles)
            m_vFiles << file;
    }
    Rebuild();
}

void TRecentFiles::Rebuild() {
    // An item's own click can rebuild the list (the file opens and moves to the top),
    // so the old items go once that click is over.
    for (QAction* item : m_pMenu->actions()) {
        m_pMenu->removeAction(item);
        item->deleteLater();
    }
    int number = 1;
    for (const QString& file : m_vFiles) {
        // "&1 photo.jpg": the number is the item's key; the folder shows as its hint.
        QString name = QFileInfo(file).fileName();
        name.replace('&', "&&");
        QAction* item = m_pMenu->addAction(QString("&%1 %2").arg(number++).arg(name));
        item->setToolTip(QDir::toNativeSeparators(file));
        item->setStatusTip(QDir::toNativeSeparators(file));
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] { emit Chosen(file); });
    }
    if (!m_vFiles.isEmpty()) {
        m_pMenu->addSeparator();
        QAction* clear = m_pMenu->addAction("&Clear list");
        connect(clear, &QAction::triggered, this, [this] {
            m_vFiles.clear();
            Rebuild();
            emit Changed();
        });
    }
    m_pMenu->setToolTipsVisible(true);
    m_pMenu->setEnabled(!m_vFiles.isEmpty());
}
