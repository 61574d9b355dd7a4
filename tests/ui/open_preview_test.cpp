// The open dialog's preview pane: a thumbnail of the JPEG under the cursor with its
// size in pixels, inside Qt's own (non-native) file dialog.

#include "tests/ui/ui_fixture.h"

#include "ui/main_form.h"
#include "ui/open_preview.h"

#include <QFile>
#include <QFileDialog>
#include <QPixmap>
#include <QTimer>

namespace {

using OpenPreviewTest = UiTest;

} // namespace

TEST_F(OpenPreviewTest, ShowsAThumbnailAndTheSizeInPixels) {
    struct Case {
        int width, height;
        QSize thumbnail;
    };
    const int box = TOpenPreview::kThumbnailSide - 4;
    const Case cases[] = {
        {64, 48, {64, 48}},         // small: as it is
        {640, 320, {box, box / 2}}, // wide: to the box's width
        {90, 900, {box / 10, box}}, // tall: to the box's height
    };
    TOpenPreview preview;
    for (const Case& c : cases) {
        const QString name = QString("p%1x%2.jpg").arg(c.width).arg(c.height);
        preview.ShowFile(MakeJpeg(name, c.width, c.height));
        EXPECT_EQ(preview.SizeText(), QString("%1 \u00d7 %2 pixels").arg(c.width).arg(c.height));
        ASSERT_FALSE(preview.Thumbnail().isNull()) << name.toStdString();
        EXPECT_EQ(preview.Thumbnail().size(), c.thumbnail) << name.toStdString();
    }
    // The thumbnail is the picture: the test scene's red disc sits a third from the left.
    preview.ShowFile(Path("p640x320.jpg"));
    const QImage thumbnail = preview.Thumbnail().toImage();
    const QColor disc = thumbnail.pixelColor(thumbnail.width() / 3, thumbnail.height() / 2);
    EXPECT_GT(disc.red(), 150);
    EXPECT_LT(disc.green(), 110);
}

TEST_F(OpenPreviewTest, SaysSoWhenThereIsNothingToShow) {
    TOpenPreview preview;
    EXPECT_TRUE(preview.Thumbnail().isNull());
    EXPECT_TRUE(preview.SizeText().isEmpty());
    QFile text(Path("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    preview.ShowFile(MakeJpeg("shown.jpg", 32, 32));
    preview.ShowFile(Path("notes.jpg"));
    EXPECT_TRUE(preview.Thumbnail().isNull());
    EXPECT_TRUE(preview.SizeText().isEmpty());
    preview.ShowFile(m_dir.path());
    EXPECT_TRUE(preview.Thumbnail().isNull());
}

TEST_F(OpenPreviewTest, TheOpenDialogIsQtsOwnWithThePreviewFollowingTheCurrentFile) {
    const QString photo = MakeJpeg("photo.jpg", 120, 80);
    bool seen = false;
    MainForm->OpenPicDlg.m_fnShown = [&](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
        auto* preview = dialog->findChild<TOpenPreview*>();
        ASSERT_NE(preview, nullptr);
        EXPECT_TRUE(dialog->isAncestorOf(preview));
        emit dialog->currentChanged(photo);
        EXPECT_EQ(preview->SizeText(), QString("120 \u00d7 80 pixels"));
        EXPECT_EQ(preview->Thumbnail().size(), QSize(120, 80));
        seen = true;
        QTimer::singleShot(0, dialog, &QDialog::reject);
    };
    MainForm->AcOpenExecute();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(MainForm->m_bImageLoaded);
}
