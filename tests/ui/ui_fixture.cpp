#include "ui_fixture.h"

#include "engine/jpeg_fixer.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"
#include "ui/main_form.h"
#include "ui/settings_store.h"
#include "ui/startup.h"
#include "workflow/open_picture.h"
#include "workflow/repair.h"

#include <QApplication>
#include <QFile>

#include "testkit/jpeg_encoding.h"
#include "testkit/test_pictures.h"

void UiTest::SetUp() {
    SetUpWith({});
}

void UiTest::SetUpWith(const std::function<TMainForm*()>& makeMainForm) {
    ASSERT_TRUE(m_dir.isValid());
    // Every test starts as a first start: nothing remembered from another test.
    ProgramSettings()->clear();
    CreateForms(makeMainForm);
    MainForm->TeMessage1.SetSink([this](const QString& text) { m_messages << text; });
    MainForm->TeMessage1.SetQuestionSink([this](const QString& text) {
        m_questions << text;
        return m_answerYes;
    });
    MainForm->show();
    QApplication::setActiveWindow(MainForm);
    QApplication::processEvents();
}

void UiTest::TearDown() {
    DestroyForms();
}

QString UiTest::MakeJpeg(const QString& fileName, int width, int height,
                         const rastra::ByteBuffer* exif, int quality) {
    testkit::JpegRecipe recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.quality = quality;
    recipe.pixels = testkit::ScenePixels(width, height);
    if (exif != nullptr && !exif->empty())
        recipe.markers.push_back({JPEG_APP0 + 1, *exif});
    const QString path = Path(fileName);
    EXPECT_TRUE(testkit::WriteJpeg(QFile::encodeName(path).toStdString(), recipe));
    return path;
}

void UiTest::OpenThroughDialog(const QString& fileName) {
    MainForm->OpenPicDlg.m_fnChooser = [fileName](TPicDialog& dialog) {
        dialog.FileName = fileName;
        return true;
    };
    MainForm->AcOpenExecute();
}

void UiTest::SaveThroughDialog(const QString& name, int fileType) {
    MainForm->SavePicDlg.m_fnChooser = [name, fileType](TPicDialog& dialog) {
        dialog.FileName = name;
        dialog.FilterIndex = fileType;
        return true;
    };
    MainForm->AcSaveExecute();
}

std::unique_ptr<rastra::GDIImage> EngineResult(const QString& fileName, int blotch, int artifacts,
                                               int contrast, int crispness) {
    JPEG::DJpegFixer fixer;
    rastra::GDIImage picture;
    workflow::Metadata metadata;
    EXPECT_TRUE(workflow::OpenForRepair(QFile::encodeName(fileName).toStdString(), {}, fixer,
                                        picture, metadata));
    auto result = std::make_unique<rastra::GDIImage>();
    result->Assign(picture);
    workflow::RepairSettings settings;
    settings.Positions = workflow::SliderPositions{blotch, artifacts, contrast, crispness};
    settings.Seed = 1;
    EXPECT_TRUE(workflow::Repair(fixer, settings, *result));
    return result;
}
