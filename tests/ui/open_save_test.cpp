// "Open" and "Save as ...": the repaired picture in the result window, a failed open
// leaving everything as it was, and saving as BMP, JPEG (with the EXIF block and the
// JPEG parameters dialog) and PNG under the naming rules.

#include "crafted_jpeg.h"
#include "ui_fixture.h"

#include "engine/gaussian_noise.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/track_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

std::string Native(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

rastra::ByteBuffer ExifPayload() {
    rastra::ByteBuffer exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42};
    for (int i = 0; i < 300; ++i)
        exif.push_back(static_cast<unsigned char>(i * 7));
    return exif;
}

// What the JPEG parameters dialog showed, and how the test answered it.
struct QualityAnswer {
    bool accept = true;
    int quality = 100;
    bool preserveExif = true;
    bool shown = false;
    bool exifEnabled = false;
    bool exifChecked = false;
};

// Answers the JPEG parameters dialog once it is on the screen, through its widgets.
void AnswerQualityDialog(QualityAnswer& answer) {
    QTimer::singleShot(0, [&answer] {
        answer.shown = JPGQuality->isVisible();
        answer.exifEnabled = JPGQuality->chkPreserveEXIF->isEnabled();
        answer.exifChecked = JPGQuality->chkPreserveEXIF->isChecked();
        JPGQuality->QualityBar->setValue(answer.quality);
        if (answer.exifEnabled)
            JPGQuality->chkPreserveEXIF->setChecked(answer.preserveExif);
        (answer.accept ? JPGQuality->TeButton1 : JPGQuality->CancelButton)->click();
    });
}

bool LoadFile(const QString& name, rastra::GDIImage& picture, rastra::ByteBuffer* app1 = nullptr) {
    rastra::SimpleImageLoader loader;
    const bool ok = loader.Load(Native(name), picture, rastra::ffByName, app1 != nullptr);
    if (app1)
        loader.GetApp1(*app1);
    return ok;
}

} // namespace

using OpenSaveTest = UiTest;

TEST_F(OpenSaveTest, OpenShowsTheEnginesRepairInTheResultWindow) {
    const QString file = MakeJpeg("scene.jpg", 600, 520);
    Randomizer::SetUniformState(1);
    OpenThroughDialog(file);
    ASSERT_TRUE(m_messages.isEmpty()) << m_messages.join("; ").toStdString();
    EXPECT_TRUE(MainForm->m_bImageLoaded);
    EXPECT_FALSE(MainForm->m_bBusy);
    EXPECT_EQ(SrcImgForm->Caption(), "Source Image (100%)");
    EXPECT_EQ(TrgImgForm->Caption(), "Result (100%)");
    EXPECT_TRUE(TrgImgForm->TeProgressBar1->isHidden());
    EXPECT_TRUE(TrgImgForm->TeLabel1->isHidden());

    const auto expected = EngineResult(file, 20, 20, 0, 4);
    ASSERT_TRUE(SamePixels(*TrgImgForm->m_pImage, *expected));
    EXPECT_FALSE(SamePixels(*SrcImgForm->m_pImage, *expected));

    // The view is smaller than the picture, so the window shows it pixel for pixel.
    const QImage& canvas = TrgImgForm->Canvas();
    ASSERT_LT(TrgImgForm->m_nDispWidth, 600);
    for (QPoint p : {QPoint(0, 0), QPoint(123, 45), QPoint(TrgImgForm->m_nDispWidth - 1, 7),
                     QPoint(200, TrgImgForm->m_nDispHeight - 1)}) {
        SCOPED_TRACE(testing::Message() << p.x() << ", " << p.y());
        const unsigned char* bgr = expected->m_ppRows[p.y()] + 3 * p.x();
        EXPECT_EQ(canvas.pixel(p), qRgb(bgr[2], bgr[1], bgr[0]));
    }

    // "Process" repeats the repair with the sliders as they stand.
    MainForm->AdvancedModeCheck->setChecked(true);
    MainForm->TB_StretchContrast->SetPosition(40);
    MainForm->TB_DeRngQuant->SetPosition(60);
    Randomizer::SetUniformState(1);
    MainForm->Filter->click();
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *EngineResult(file, 20, 60, 40, 4)));
}

TEST_F(OpenSaveTest, FailedOpensLeaveEverythingAsItWas) {
    const rastra::ByteBuffer exif = ExifPayload();
    const QString good = MakeJpeg("good.jpg", 240, 160, &exif);
    Randomizer::SetUniformState(1);
    OpenThroughDialog(good);
    ASSERT_TRUE(m_messages.isEmpty());
    MainForm->ZoomInExecute();

    // A PNG named .jpg is refused by the reader, a BMP named .jpeg by the engine
    // (the loader reads it by name, the block statistics need a JPEG).
    rastra::GDIImage other;
    other.Create(64, 48, rastra::ifRGB, rastra::st8, rastra::orBottomUp);
    for (int y = 0; y < 48; ++y)
        std::fill(other.m_ppRows[y], other.m_ppRows[y] + 3 * 64, static_cast<unsigned char>(y));
    rastra::SimpleImageLoader writer;
    ASSERT_TRUE(writer.Save(Native(Path("fake.png")), other, rastra::ffPNG, 100, false));
    ASSERT_TRUE(QFile::rename(Path("fake.png"), Path("fake.jpg")));
    ASSERT_TRUE(writer.Save(Native(Path("plain.bmp")), other, rastra::ffBMP, 100, false));
    // Files that lie about their size or scans are refused at the header, with the reason
    // on a second line.
    const std::string progressive = crafted::Encode(40, 32, crafted::Coding::YCbCr, true);
    const std::string jpeg = crafted::Encode(40, 32, crafted::Coding::YCbCr);
    const struct {
        const char* name;
        std::string bytes;
    } crafts[] = {
        {"huge.jpg", crafted::WithFrameSize(progressive, 65500, 65500)},
        {"scans.jpg", crafted::WithScans(progressive, 20000)},
        {"cmyk.jpg", crafted::Encode(16, 16, crafted::Coding::Cmyk)},
        {"rgb.jpg", crafted::Encode(16, 16, crafted::Coding::Rgb)},
        {"header.jpg", jpeg.substr(0, 90)},
        {"empty.jpg", ""},
    };
    for (const auto& c : crafts) {
        QFile out(Path(c.name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.bytes.data(), static_cast<qint64>(c.bytes.size()));
    }
    const struct {
        QString file;
        const char* message;
    } cases[] = {
        {Path("fake.jpg"), "Error loading image\nnot a JPEG file: it is a PNG file"},
        {Path("missing.jpg"),
         "Error loading image\ncannot open the file (No such file or directory)"},
        {Path("plain.bmp"), "Error loading image.\nnot a JPEG file: it is a BMP file"},
        {Path("huge.jpg"),
         "Error loading image\npicture too large (65500 x 65500, limit 153 megapixels)"},
        {Path("scans.jpg"), "Error loading image\ntoo many scans (20000, limit 500)"},
        {Path("cmyk.jpg"), "Error loading image\nCMYK JPEG files are not supported"},
        {Path("rgb.jpg"), "Error loading image.\nRGB-coded JPEG files are not supported"},
        {Path("header.jpg"), "Error loading image\ntruncated"},
        {Path("empty.jpg"), "Error loading image\nempty file"},
    };
    rastra::GDIImage shownSource;
    shownSource.Assign(*SrcImgForm->m_pImage);
    rastra::GDIImage shownResult;
    shownResult.Assign(*TrgImgForm->m_pImage);
    const QString savedName = MainForm->SavePicDlg.FileName;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        m_messages.clear();
        OpenThroughDialog(c.file);
        EXPECT_EQ(m_messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(SamePixels(*SrcImgForm->m_pImage, shownSource));
        EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, shownResult));
        EXPECT_EQ(SrcImgForm->Caption(), "Source Image (120%)");
        EXPECT_EQ(TrgImgForm->Caption(), "Result (120%)");
        EXPECT_EQ(MainForm->m_vExif, exif);
        EXPECT_EQ(MainForm->SavePicDlg.FileName, savedName);
        EXPECT_FALSE(MainForm->m_bBusy);
    }

    // The engine still holds the shown picture: "Process" repairs it, not the refused one.
    m_messages.clear();
    Randomizer::SetUniformState(1);
    MainForm->FilterClick();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *EngineResult(good, 20, 20, 0, 4)));
}

// Data that ends early or is corrupt decodes as far as it goes, the rest grey: such a file
// opens like any other and is repaired at once.
TEST_F(OpenSaveTest, DamagedFilesOpenWithoutAMessage) {
    const std::string jpeg = crafted::Encode(64, 48, crafted::Coding::YCbCr);
    for (const auto& [name, bytes] : {std::pair{"cut.jpg", jpeg.substr(0, jpeg.size() / 2)},
                                      std::pair{"corrupt.jpg", crafted::WithCorruptData(jpeg)}}) {
        SCOPED_TRACE(name);
        QFile out(Path(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), static_cast<qint64>(bytes.size()));
        out.close();
        m_messages.clear();
        OpenThroughDialog(Path(name));
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join("|").toStdString();
        EXPECT_EQ(SrcImgForm->m_pImage->m_nWidth, 64);
        EXPECT_EQ(TrgImgForm->m_pImage->m_nHeight, 48);
    }
}

TEST_F(OpenSaveTest, SaveWritesTheChosenTypeUnderTheRuleName) {
    const QString file = MakeJpeg("photo.jpg", 96, 80);
    OpenThroughDialog(file);
    ASSERT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(MainForm->SavePicDlg.FileName, "photo");
    EXPECT_EQ(MainForm->SavePicDlg.InitialDir, QFileInfo(file).absolutePath());
    EXPECT_EQ(MainForm->SavePicDlg.DefaultExt, "bmp");

    QDir(m_dir.path()).mkdir("my.photos");
    const struct {
        QString typed;
        int type;
        QString written;
        int preselected; // the file type the dialog offers at this save
    } cases[] = {
        {Path("out.jpg"), 1, Path("out.bmp"), 1},
        {Path("my.photos/result"), 3, Path("my.photos/result.png"), 1},
        {Path("again.bmp"), 3, Path("again.png"), 3},
        {Path("photo.jpeg"), 2, Path("photo.jpg"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        int offered = 0;
        MainForm->SavePicDlg.m_fnChooser = [&](TPicDialog& dialog) {
            offered = dialog.FilterIndex;
            dialog.FileName = c.typed;
            dialog.FilterIndex = c.type;
            return true;
        };
        QualityAnswer answer;
        if (c.type == 2)
            AnswerQualityDialog(answer);
        MainForm->AcSaveExecute();
        EXPECT_EQ(offered, c.preselected);
        ASSERT_TRUE(QFileInfo::exists(c.written));
        EXPECT_EQ(QFileInfo::exists(c.typed), c.typed == c.written);
        rastra::GDIImage written;
        ASSERT_TRUE(LoadFile(c.written, written));
        EXPECT_EQ(written.m_nWidth, 96);
        EXPECT_EQ(written.m_nHeight, 80);
        const QFileInfo info(c.written);
        EXPECT_EQ(MainForm->SavePicDlg.FileName,
                  info.absolutePath() + '/' + info.completeBaseName());
        EXPECT_EQ(MainForm->SavePicDlg.InitialDir, info.absolutePath());
        EXPECT_EQ(MainForm->SavePicDlg.DefaultExt, '.' + info.suffix());
    }
    EXPECT_FALSE(QFileInfo::exists(Path("my.bmp")));
    EXPECT_FALSE(QFileInfo::exists(Path("my.png")));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(OpenSaveTest, LosslessSavesHoldTheResultPictureExactly) {
    const QString file = MakeJpeg("exact.jpg", 70, 50);
    OpenThroughDialog(file);
    rastra::GDIImage expected;
    expected.Assign(*TrgImgForm->m_pImage);
    expected.ConvertFormat(rastra::ifRGB);
    for (int type : {1, 3}) {
        SCOPED_TRACE(type);
        const QString name = Path(type == 1 ? "exact.bmp" : "exact.png");
        SaveThroughDialog(name, type);
        rastra::GDIImage written;
        ASSERT_TRUE(LoadFile(name, written));
        written.ChangeOrientation(rastra::orTopDown);
        expected.ChangeOrientation(rastra::orTopDown);
        EXPECT_TRUE(SamePixels(written, expected));
    }
}

TEST_F(OpenSaveTest, JpegSaveKeepsTheExifBlockByteForByte) {
    const rastra::ByteBuffer exif = ExifPayload();
    const QString withExif = MakeJpeg("exif.jpg", 64, 64, &exif);
    const QString without = MakeJpeg("plain.jpg", 64, 64);
    const struct {
        QString source;
        bool preserve;
        bool enabled;
        rastra::ByteBuffer written;
    } cases[] = {
        {withExif, true, true, exif},
        {withExif, false, true, {}},
        // Enabled and on again, although the previous save switched it off.
        {withExif, true, true, exif},
        {without, true, false, {}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(index);
        OpenThroughDialog(c.source);
        const QString out = Path(QString("saved%1.jpg").arg(index++));
        QualityAnswer answer;
        answer.preserveExif = c.preserve;
        answer.quality = 85;
        AnswerQualityDialog(answer);
        SaveThroughDialog(out, 2);
        EXPECT_TRUE(answer.shown);
        EXPECT_EQ(answer.exifEnabled, c.enabled);
        EXPECT_EQ(answer.exifChecked, c.enabled);
        rastra::GDIImage picture;
        rastra::ByteBuffer app1;
        ASSERT_TRUE(LoadFile(out, picture, &app1));
        EXPECT_EQ(app1, c.written);
    }
    EXPECT_EQ(JPGQuality->QualityBar->value(), 85);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(OpenSaveTest, CancelledQualityDialogWritesNothing) {
    OpenThroughDialog(MakeJpeg("cancel.jpg", 48, 48));
    const QString before = MainForm->SavePicDlg.FileName;
    QualityAnswer answer;
    answer.accept = false;
    AnswerQualityDialog(answer);
    SaveThroughDialog(Path("never.jpg"), 2);
    EXPECT_TRUE(answer.shown);
    EXPECT_FALSE(QFileInfo::exists(Path("never.jpg")));
    EXPECT_EQ(MainForm->SavePicDlg.FileName, before);
    EXPECT_EQ(MainForm->SavePicDlg.DefaultExt, "bmp");
}

TEST_F(OpenSaveTest, RenamedTargetThatExistsIsReplacedOnlyWhenTheUserSaysYes) {
    OpenThroughDialog(MakeJpeg("ask.jpg", 40, 40));
    const QString target = Path("keep.bmp");
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("precious");
        f.close();
        m_questions.clear();
        m_answerYes = yes;
        const QString suggested = MainForm->SavePicDlg.FileName;
        SaveThroughDialog(Path("keep.jpeg"), 1);
        ASSERT_EQ(m_questions.size(), 1);
        EXPECT_EQ(m_questions[0], "keep.bmp already exists.\nDo you want to replace it?");
        EXPECT_EQ(QFileInfo(target).size() == 8, !yes);
        // Declined, the next save suggests what this one did; saved, the name written.
        EXPECT_EQ(MainForm->SavePicDlg.FileName, yes ? Path("keep") : suggested);
    }
    // The dialog's own name needs no second question.
    m_questions.clear();
    SaveThroughDialog(target, 1);
    EXPECT_TRUE(m_questions.isEmpty());
}

TEST_F(OpenSaveTest, FailedWriteIsReported) {
    OpenThroughDialog(MakeJpeg("fail.jpg", 40, 40));
    SaveThroughDialog(Path("no such folder/out.bmp"), 1);
    EXPECT_EQ(m_messages, QStringList{"Error saving image.\nNo such file or directory"});
}

TEST_F(OpenSaveTest, ProcessAfterZoomingKeepsTheZoomAndTheScrollPositions) {
    OpenThroughDialog(MakeJpeg("zoom.jpg", 600, 520));
    MainForm->ZoomInExecute();
    MainForm->ZoomInExecute();
    TrgImgForm->ScrollBar_Hor->SetPosition(100);
    TrgImgForm->ScrollBar_Vert->SetPosition(50);
    MainForm->FilterClick();
    EXPECT_EQ(TrgImgForm->Caption(), "Result (140%)");
    EXPECT_DOUBLE_EQ(TrgImgForm->Zoom(), 1.4);
    EXPECT_EQ(TrgImgForm->ScrollBar_Hor->Position(), 100);
    EXPECT_EQ(TrgImgForm->ScrollBar_Vert->Position(), 50);
    EXPECT_EQ(TrgImgForm->m_rcSource.left, int(100 / 1.4 + 0.5));
}

TEST_F(OpenSaveTest, DroppingOneJpegFileOpensItAsOpenDoes) {
    const QString file = MakeJpeg("dropped.jpg", 80, 64);
    auto drop = [](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(MainForm, &enter);
        const bool accepted = enter.isAccepted();
        if (accepted) {
            QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(MainForm, &event);
        }
        return accepted;
    };
    const QString text = Path("notes.txt");
    EXPECT_FALSE(drop({QUrl::fromLocalFile(text)}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)}));
    EXPECT_FALSE(MainForm->m_bImageLoaded);

    Randomizer::SetUniformState(1);
    EXPECT_TRUE(drop({QUrl::fromLocalFile(file)}));
    EXPECT_TRUE(MainForm->m_bImageLoaded);
    EXPECT_EQ(SrcImgForm->m_pImage->m_nWidth, 80);
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *EngineResult(file, 20, 20, 0, 4)));
    EXPECT_EQ(MainForm->SavePicDlg.FileName, "dropped");
}
