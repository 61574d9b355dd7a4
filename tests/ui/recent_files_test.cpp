// Recent files, the caption and the folders the dialogs start in, after opens through
// the dialog, the command line and a drop alike.

#include "tests/ui/ui_fixture.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/recent_files.h"
#include "ui/settings_store.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>

namespace {

using RecentFilesTest = UiTest;

QString Canonical(const QString& name) {
    return QFileInfo(name).canonicalFilePath();
}

// The items of the menu that open a file, in order.
QStringList MenuFiles() {
    QStringList files;
    for (QAction* item : MainForm->m_pRecentFiles->Menu()->actions())
        if (item->data().isValid())
            files << item->data().toString();
    return files;
}

void Drop(const QString& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(MainForm, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(MainForm, &event);
}

QAction* ItemFor(const QString& file) {
    for (QAction* item : MainForm->m_pRecentFiles->Menu()->actions())
        if (item->data().toString() == file)
            return item;
    return nullptr;
}

} // namespace

TEST_F(RecentFilesTest, TheLastEightOpenedNewestFirstInTheFileMenu) {
    QStringList opened;
    for (int i = 0; i < 10; ++i) {
        opened.prepend(Canonical(MakeJpeg(QString("p%1.jpg").arg(i), 16 + i, 16)));
        MainForm->OpenFile(opened.first());
    }
    EXPECT_EQ(MainForm->m_pRecentFiles->Files(), opened.mid(0, 8));
    EXPECT_EQ(MenuFiles(), opened.mid(0, 8));
    EXPECT_TRUE(
        MainForm->m_pRecentFiles->Menu()->actions().first()->text().startsWith("&1 p9.jpg"));
    // Opening a listed file again moves it to the top, once.
    MainForm->OpenFile(opened[5]);
    EXPECT_EQ(MainForm->m_pRecentFiles->Files().first(), opened[5]);
    EXPECT_EQ(MainForm->m_pRecentFiles->Files().count(opened[5]), 1);
    EXPECT_EQ(MainForm->m_pRecentFiles->Files().size(), 8);
    // Stored at once, not only when the program ends.
    EXPECT_EQ(ProgramSettings()->value("recent/files").toStringList(),
              MainForm->m_pRecentFiles->Files());

    // An item opens its file; one that has gone says so and leaves the list.
    MainForm->m_pRecentFiles->Menu()->actions()[1]->trigger();
    QApplication::processEvents(); // the old items go
    EXPECT_EQ(SrcImgForm->m_pImage->m_nWidth, 16 + 9);
    ASSERT_TRUE(QFile::remove(opened[3]));
    const int shown = m_messages.size();
    ASSERT_NE(ItemFor(opened[3]), nullptr);
    ItemFor(opened[3])->trigger();
    EXPECT_EQ(m_messages.size(), shown + 1);
    EXPECT_TRUE(m_messages.last().startsWith("Error loading image"));
    EXPECT_FALSE(MainForm->m_pRecentFiles->Files().contains(opened[3]));

    // A failed open is not listed.
    QFile bad(Path("bad.jpg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no picture");
    bad.close();
    MainForm->OpenFile(Path("bad.jpg"));
    EXPECT_FALSE(MainForm->m_pRecentFiles->Files().contains(Canonical(Path("bad.jpg"))));

    // "Clear list" empties it and disables the menu.
    MainForm->m_pRecentFiles->Menu()->actions().last()->trigger();
    EXPECT_TRUE(MainForm->m_pRecentFiles->Files().isEmpty());
    EXPECT_FALSE(MainForm->m_pRecentFiles->Menu()->isEnabled());
}

TEST_F(RecentFilesTest, TheCaptionNamesThePhotoAndItsSize) {
    EXPECT_EQ(MainForm->windowTitle(), "Quellmark");
    MainForm->OpenFile(MakeJpeg("harbour.jpg", 120, 72));
    EXPECT_EQ(MainForm->windowTitle(), QString("Quellmark - harbour.jpg (120 \u00d7 72)"));
    // A failed open leaves the caption of the photo on the screen.
    MainForm->OpenFile(Path("missing.jpg"));
    EXPECT_EQ(MainForm->windowTitle(), QString("Quellmark - harbour.jpg (120 \u00d7 72)"));
}

TEST_F(RecentFilesTest, TheOpenDialogStartsInTheFolderOfThePhotoOpenedLast) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("a"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("b"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("c"));
    OpenThroughDialog(MakeJpeg("a/one.jpg", 16, 16));
    EXPECT_EQ(MainForm->OpenPicDlg.InitialDir, Path("a"));
    MainForm->OpenFile(MakeJpeg("b/two.jpg", 16, 16)); // as the command line opens it
    EXPECT_EQ(MainForm->OpenPicDlg.InitialDir, Path("b"));
    Drop(MakeJpeg("c/three.jpg", 16, 16));
    EXPECT_EQ(MainForm->OpenPicDlg.InitialDir, Path("c"));
    // The save dialog still starts beside the photo until something was saved.
    EXPECT_EQ(MainForm->SavePicDlg.InitialDir, Path("c"));
    EXPECT_TRUE(m_messages.isEmpty());
}
