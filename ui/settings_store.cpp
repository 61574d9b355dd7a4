#include "ui/settings_store.h"

#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/recent_files.h"
#include "ui/skins/skin_menu.h"
#include "ui/track_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>

namespace {

constexpr char kSkin[] = "skin/file";
constexpr char kAdvanced[] = "sliders/advanced";
constexpr char kBlotchy[] = "sliders/blotchy";
constexpr char kArtifacts[] = "sliders/artifacts";
constexpr char kContrast[] = "sliders/contrast";
constexpr char kCrispness[] = "sliders/crispness";
constexpr char kGeometry[] = "window/geometry";
constexpr char kQuality[] = "jpeg/quality";
constexpr char kPreserveExif[] = "jpeg/preserveExif";
constexpr char kOpenFolder[] = "folders/open";
constexpr char kSaveFolder[] = "folders/save";
constexpr char kRecent[] = "recent/files";

// A stored slider position, or nothing when it is missing or not a number.
bool ReadInt(const QSettings& settings, const char* key, int& value) {
    bool ok = false;
    const int stored = settings.value(key).toInt(&ok);
    if (ok)
        value = stored;
    return ok && settings.contains(key);
}

} // namespace

std::unique_ptr<QSettings> ProgramSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Quellmark"), QStringLiteral("Quellmark"));
}

void RestoreSettings(TMainForm& form) {
    const std::unique_ptr<QSettings> settings = ProgramSettings();

    if (settings->contains(kSkin)) {
        const QString skin = settings->value(kSkin).toString();
        for (QAction* item : form.TePopupMenu1->actions()) {
            if (TSkinMenu::SkinFileName(item) == skin) {
                item->trigger();
                break;
            }
        }
    }

    // The mode first: leaving advanced mode couples the sliders again. Then the
    // positions in the order "Default" sets them, the first slider last, so that in
    // simple mode it drives the others as it always does.
    if (settings->contains(kAdvanced))
        form.AdvancedModeCheck->setChecked(settings->value(kAdvanced).toBool());
    int position = 0;
    if (ReadInt(*settings, kArtifacts, position))
        form.TB_DeRngQuant->SetPosition(position);
    if (ReadInt(*settings, kContrast, position))
        form.TB_StretchContrast->SetPosition(position);
    if (ReadInt(*settings, kCrispness, position))
        form.TB_NoiseAddition->SetPosition(position);
    if (ReadInt(*settings, kBlotchy, position))
        form.TB_RngQuant->SetPosition(position);
    // Whatever was stored, simple mode's sliders follow the first one.
    form.CoupleSliders();

    if (settings->contains(kGeometry))
        form.restoreGeometry(settings->value(kGeometry).toByteArray());

    if (JPGQuality) {
        if (ReadInt(*settings, kQuality, position))
            JPGQuality->QualityBar->setValue(position);
        if (settings->contains(kPreserveExif)) {
            JPGQuality->m_bPreserveExifChoice = settings->value(kPreserveExif).toBool();
            JPGQuality->chkPreserveEXIF->setChecked(JPGQuality->m_bPreserveExifChoice);
        }
    }

    const QString openFolder = settings->value(kOpenFolder).toString();
    if (!openFolder.isEmpty() && QFileInfo(openFolder).isDir())
        form.OpenPicDlg.InitialDir = openFolder;
    const QString saveFolder = settings->value(kSaveFolder).toString();
    if (!saveFolder.isEmpty() && QFileInfo(saveFolder).isDir())
        form.m_sSaveFolder = saveFolder;
    form.m_pRecentFiles->SetFiles(settings->value(kRecent).toStringList());
}

void StoreSettings(const TMainForm& form) {
    const std::unique_ptr<QSettings> settings = ProgramSettings();
    settings->setValue(kSkin, TSkinMenu::SkinFileName(form.TePopupMenu1->CheckedItem()));
    settings->setValue(kAdvanced, form.AdvancedModeCheck->isChecked());
    settings->setValue(kBlotchy, form.TB_RngQuant->Position());
    settings->setValue(kArtifacts, form.TB_DeRngQuant->Position());
    settings->setValue(kContrast, form.TB_StretchContrast->Position());
    settings->setValue(kCrispness, form.TB_NoiseAddition->Position());
    settings->setValue(kGeometry, form.saveGeometry());
    if (JPGQuality) {
        settings->setValue(kQuality, JPGQuality->QualityBar->value());
        // The box is switched by the opened file's EXIF block at every JPEG save; what
        // is kept is the user's last choice while it could be made.
        settings->setValue(kPreserveExif, JPGQuality->m_bPreserveExifChoice);
    }
    StoreOpenedFiles(form);
    StoreSaveFolder(form);
}

void StoreOpenedFiles(const TMainForm& form) {
    const std::unique_ptr<QSettings> settings = ProgramSettings();
    settings->setValue(kRecent, form.m_pRecentFiles->Files());
    if (!form.OpenPicDlg.InitialDir.isEmpty())
        settings->setValue(kOpenFolder, form.OpenPicDlg.InitialDir);
}

void StoreSaveFolder(const TMainForm& form) {
    if (form.m_sSaveFolder.isEmpty())
        return;
    const std::unique_ptr<QSettings> settings = ProgramSettings();
    settings->setValue(kSaveFolder, form.m_sSaveFolder);
}
