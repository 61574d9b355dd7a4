// What the program remembers between runs: a run's choices come back in the next run,
// and a first start with nothing stored is the start the program always had.

#include "tests/ui/ui_fixture.h"

#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/recent_files.h"
#include "ui/settings_store.h"
#include "ui/skins/skin_menu.h"
#include "ui/skins/theme_engine.h"
#include "ui/startup.h"
#include "ui/track_bar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>

namespace {

class SettingsTest : public UiTest {
protected:
    // Ends this run as the program does and starts the next one.
    void Restart() {
        StoreSettings(*MainForm);
        DestroyForms();
        CreateForms();
        MainForm->TeMessage1.SetSink([this](const QString& text) { m_messages << text; });
        RestoreSettings(*MainForm);
        MainForm->show();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(SettingsTest, AFirstStartWithNothingStoredIsTheUsualStart) {
    RestoreSettings(*MainForm);
    EXPECT_EQ(MainForm->TB_RngQuant->Position(), 20);
    EXPECT_EQ(MainForm->TB_DeRngQuant->Position(), 20);
    EXPECT_EQ(MainForm->TB_StretchContrast->Position(), 0);
    EXPECT_EQ(MainForm->TB_NoiseAddition->Position(), 4);
    EXPECT_FALSE(MainForm->AdvancedModeCheck->isChecked());
    EXPECT_EQ(MainForm->TePopupMenu1->CheckedItem(), MainForm->TePopupMenu1->CustomItem24);
    EXPECT_TRUE(MainForm->TeThemeEngine1->SkinFile().endsWith("themes/steel.mskn"));
    EXPECT_EQ(MainForm->size(), QSize(889, 507));
    EXPECT_EQ(MainForm->windowTitle(), "Quellmark");
    EXPECT_EQ(JPGQuality->QualityBar->value(), 100);
    EXPECT_TRUE(JPGQuality->chkPreserveEXIF->isChecked());
    EXPECT_TRUE(MainForm->OpenPicDlg.InitialDir.isEmpty());
    EXPECT_TRUE(MainForm->SavePicDlg.InitialDir.isEmpty());
    EXPECT_TRUE(MainForm->m_pRecentFiles->Files().isEmpty());
    EXPECT_FALSE(MainForm->m_pRecentFiles->Menu()->isEnabled());
    // Restoring nothing stores nothing either.
    EXPECT_TRUE(ProgramSettings()->allKeys().isEmpty());
}

TEST_F(SettingsTest, EveryChoiceComesBackInTheNextRun) {
    const QString photo = MakeJpeg("photo.jpg", 64, 48);
    OpenThroughDialog(photo);
    ASSERT_TRUE(MainForm->m_bImageLoaded);
    MainForm->TePopupMenu1->CustomItem22->trigger(); // Jezz
    MainForm->AdvancedModeCheck->setChecked(true);
    MainForm->TB_RngQuant->SetPosition(35);
    MainForm->TB_DeRngQuant->SetPosition(61);
    MainForm->TB_StretchContrast->SetPosition(12);
    MainForm->TB_NoiseAddition->SetPosition(9);
    MainForm->resize(1000, 640);
    JPGQuality->QualityBar->setValue(85);
    JPGQuality->PrepareExifBox(true);
    JPGQuality->chkPreserveEXIF->setChecked(false);
    JPGQuality->NoteExifChoice();
    QDir(m_dir.path()).mkdir("out");
    MainForm->NoteSaved(Path("out/photo.png"));

    Restart();

    EXPECT_EQ(MainForm->TePopupMenu1->CheckedItem(), MainForm->TePopupMenu1->CustomItem22);
    EXPECT_TRUE(MainForm->TeThemeEngine1->SkinFile().endsWith("themes/jezz.mskn"));
    EXPECT_TRUE(MainForm->AdvancedModeCheck->isChecked());
    EXPECT_EQ(MainForm->TB_RngQuant->Position(), 35);
    EXPECT_EQ(MainForm->TB_DeRngQuant->Position(), 61);
    EXPECT_EQ(MainForm->TB_StretchContrast->Position(), 12);
    EXPECT_EQ(MainForm->TB_NoiseAddition->Position(), 9);
    EXPECT_EQ(MainForm->size(), QSize(1000, 640));
    EXPECT_EQ(JPGQuality->QualityBar->value(), 85);
    JPGQuality->PrepareExifBox(true);
    EXPECT_FALSE(JPGQuality->chkPreserveEXIF->isChecked());
    EXPECT_EQ(MainForm->OpenPicDlg.InitialDir, m_dir.path());
    EXPECT_EQ(MainForm->m_sSaveFolder, Path("out"));
    EXPECT_EQ(MainForm->m_pRecentFiles->Files(), QStringList{QFileInfo(photo).canonicalFilePath()});
    // The next open suggests saving where the last save went.
    OpenThroughDialog(photo);
    EXPECT_EQ(MainForm->SavePicDlg.InitialDir, Path("out"));

    // "No skin" and simple mode come back too; in simple mode the first slider drives.
    MainForm->TePopupMenu1->CustomItem28->trigger();
    MainForm->AdvancedModeCheck->setChecked(false);
    MainForm->TB_RngQuant->SetPosition(50);
    Restart();
    EXPECT_EQ(MainForm->TePopupMenu1->CheckedItem(), MainForm->TePopupMenu1->CustomItem28);
    EXPECT_TRUE(MainForm->TeThemeEngine1->SkinFile().isEmpty());
    EXPECT_FALSE(MainForm->AdvancedModeCheck->isChecked());
    EXPECT_EQ(MainForm->TB_RngQuant->Position(), 50);
    EXPECT_EQ(MainForm->TB_DeRngQuant->Position(), 50);
    EXPECT_EQ(MainForm->TB_NoiseAddition->Position(), 10);
    EXPECT_EQ(MainForm->TB_StretchContrast->Position(), 0);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(SettingsTest, StoredNonsenseIsIgnored) {
    {
        auto settings = ProgramSettings();
        settings->setValue("skin/file", "no-such.mskn");
        settings->setValue("sliders/blotchy", "lots");
        settings->setValue("sliders/artifacts", 400);
        settings->setValue("window/geometry", QByteArray("garbage"));
        settings->setValue("folders/open", Path("gone"));
        settings->setValue("recent/files", QStringList{"a.jpg", "a.jpg", ""});
    }
    RestoreSettings(*MainForm);
    EXPECT_EQ(MainForm->TePopupMenu1->CheckedItem(), MainForm->TePopupMenu1->CustomItem24);
    EXPECT_EQ(MainForm->TB_RngQuant->Position(), 20);
    // Simple mode: the first slider's 20 drives the second again.
    EXPECT_EQ(MainForm->TB_DeRngQuant->Position(), 20);
    EXPECT_EQ(MainForm->size(), QSize(889, 507));
    EXPECT_TRUE(MainForm->OpenPicDlg.InitialDir.isEmpty());
    EXPECT_EQ(MainForm->m_pRecentFiles->Files(), QStringList{"a.jpg"});
}

TEST_F(SettingsTest, TheEXIFChoiceOfTheLastRunStartsTheNextRunsFirstSave) {
    // No choice stored: on, as it always was.
    JPGQuality->PrepareExifBox(true);
    EXPECT_TRUE(JPGQuality->chkPreserveEXIF->isChecked());
    JPGQuality->chkPreserveEXIF->setChecked(false);
    JPGQuality->NoteExifChoice();
    // Within the run the next file with a block is on again.
    JPGQuality->PrepareExifBox(true);
    EXPECT_TRUE(JPGQuality->chkPreserveEXIF->isChecked());
    JPGQuality->chkPreserveEXIF->setChecked(false);
    JPGQuality->NoteExifChoice();
    // A file without a block changes no choice.
    JPGQuality->PrepareExifBox(false);
    EXPECT_FALSE(JPGQuality->chkPreserveEXIF->isEnabled());
    JPGQuality->NoteExifChoice();

    Restart();
    JPGQuality->PrepareExifBox(true);
    EXPECT_FALSE(JPGQuality->chkPreserveEXIF->isChecked()) << "the last run's choice";
    JPGQuality->NoteExifChoice();
    // After that first save the run goes on as it always did.
    JPGQuality->PrepareExifBox(true);
    EXPECT_TRUE(JPGQuality->chkPreserveEXIF->isChecked());
}
