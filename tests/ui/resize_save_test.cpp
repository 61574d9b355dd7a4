// "Resize and Save as ...": the Image Size dialog's answer decides the saved file's
// size and pixels (the chosen kernel, or the picture unstretched on white), while the
// result window keeps its own picture; cancelling writes nothing.

#include "modal_script.h"
#include "ui_fixture.h"

#include "imagefiles/image_loader.h"
#include "imaging/image.h"
#include "tools/resample.h"
#include "ui/image_form.h"
#include "ui/image_size_dialog.h"
#include "ui/main_form.h"
#include "workflow/picture_tools.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using Picture = std::unique_ptr<rastra::GDIImage>;

bool LoadWorkingLayout(const QString& name, rastra::GDIImage& picture) {
    rastra::SimpleImageLoader loader;
    if (!loader.Load(QFile::encodeName(name).toStdString(), picture, rastra::ffByName, false))
        return false;
    picture.ChangeOrientation(rastra::orTopDown);
    picture.ConvertFormat(rastra::ifBGR);
    return true;
}

class ResizeSaveTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        OpenThroughDialog(MakeJpeg("photo.jpg", 40, 30));
        ASSERT_TRUE(MainForm->m_bImageLoaded);
        m_pPicture = TrgImgForm->m_pImage;
        m_shown.Assign(*m_pPicture);
        MainForm->SavePicDlg.m_fnChooser = [this](TPicDialog& dialog) {
            ++m_nSaveDialogs;
            dialog.FileName = m_sSaveName;
            dialog.FilterIndex = 1; // BMP: lossless, so pixels compare exactly
            return true;
        };
    }

    // "Resize and Save as ..." with the Image Size dialog answered by `answer`.
    void ResizeAndSave(const QString& name, const std::function<void(TFormImageResize&)>& answer) {
        m_sSaveName = name;
        bool leftOpen = false;
        WhenShown(
            FormImageResize, [answer] { answer(*FormImageResize); }, &leftOpen);
        MainForm->AcResize->trigger();
        EXPECT_FALSE(leftOpen);
    }

    static void Type(QLineEdit* box, const QString& keys) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, keys);
    }

    void ExpectWindowUnchanged() {
        EXPECT_EQ(TrgImgForm->m_pImage, m_pPicture);
        EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, m_shown));
    }

    rastra::GDIImage* m_pPicture = nullptr;
    rastra::GDIImage m_shown;
    QString m_sSaveName;
    int m_nSaveDialogs = 0;
};

TEST_F(ResizeSaveTest, TheSavedFileHasTheNewSizeAndTheMethodsPixels) {
    const struct {
        const char* name;
        int method; // -1: "Stretch Image:" off
        const char* width;
        const char* height; // typed only without stretching (no constrained proportions)
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"nearest", rmNearest, "20", nullptr, 20, 15},
        {"bilinear", rmBilinear, "57", nullptr, 57, 43},
        {"bicubic", rmBicubic, "33", nullptr, 33, 25},
        {"unstretched", -1, "50", "20", 50, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = Path(QString("resized-%1.bmp").arg(c.name));
        ResizeAndSave(name, [&](TFormImageResize& d) {
            d.chResample->setChecked(c.method >= 0);
            if (c.method >= 0)
                d.cbResample->setCurrentIndex(c.method);
            Type(d.ePixWdt, c.width);
            if (c.height)
                Type(d.ePixHgt, c.height);
            d.btOk->click();
        });
        rastra::GDIImage saved;
        ASSERT_TRUE(LoadWorkingLayout(name, saved));
        EXPECT_EQ(saved.m_nWidth, c.expectedWidth);
        EXPECT_EQ(saved.m_nHeight, c.expectedHeight);
        // The workflow's resized copy, which its own tests hold against the kernels and the
        // unstretched placement.
        const Picture expected =
            workflow::ResizedCopy(m_shown, c.expectedWidth, c.expectedHeight, c.method);
        ASSERT_TRUE(expected);
        EXPECT_TRUE(SamePixels(saved, *expected));
        ExpectWindowUnchanged();
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    }
}

TEST_F(ResizeSaveTest, AnUnchangedSizeSavesTheResultPictureItself) {
    const QString name = Path("same.bmp");
    ResizeAndSave(name, [](TFormImageResize& d) {
        d.cbResample->setCurrentIndex(rmNearest);
        d.btOk->click();
    });
    rastra::GDIImage saved;
    ASSERT_TRUE(LoadWorkingLayout(name, saved));
    EXPECT_TRUE(SamePixels(saved, m_shown));
    ExpectWindowUnchanged();
}

TEST_F(ResizeSaveTest, CancellingWritesNothingAndKeepsTheSaveDialogsSettings) {
    const QString suggested = MainForm->SavePicDlg.FileName;
    ResizeAndSave(Path("never.bmp"), [](TFormImageResize& d) {
        Type(d.ePixWdt, "20");
        d.btCancel->click();
    });
    EXPECT_EQ(m_nSaveDialogs, 0);
    EXPECT_FALSE(QFileInfo::exists(Path("never.bmp")));
    EXPECT_EQ(MainForm->SavePicDlg.FileName, suggested);
    ExpectWindowUnchanged();
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ResizeSaveTest, AFailedWriteIsReported) {
    ResizeAndSave(Path("missing-folder/resized.bmp"), [](TFormImageResize& d) {
        Type(d.ePixWdt, "20");
        d.btOk->click();
    });
    EXPECT_EQ(m_messages, QStringList{"Error saving image.\nNo such file or directory"});
    ExpectWindowUnchanged();
}

TEST_F(ResizeSaveTest, TheDialogOffersTheResultsSizeAndFiveThousandAtMost) {
    int shownWidth = 0, shownHeight = 0;
    double maxWidth = 0;
    ResizeAndSave(Path("unused.bmp"), [&](TFormImageResize& d) {
        shownWidth = d.ePixWdt->text().toInt();
        shownHeight = d.ePixHgt->text().toInt();
        d.chProportions->setChecked(false);
        d.eRes->setFocus();
        d.ePixWdt->setFocus();
        maxWidth = d.m_dCurMax;
        d.btCancel->click();
    });
    EXPECT_EQ(shownWidth, 40);
    EXPECT_EQ(shownHeight, 30);
    EXPECT_EQ(maxWidth, 5000);
}

} // namespace
