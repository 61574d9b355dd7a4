// The main window's file commands: "Open" and "Save as ...".

#include "ui/main_form.h"

#include "imagefiles/image_loader.h"
#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/jpg_quality_dialog.h"
#include "ui/save_name.h"
#include "ui/wait_cursor.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QSlider>

namespace {

std::string FileSystemName(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The message's first line stays as it always was; the reason, when there is one, follows
// on a line of its own.
QString WithReason(const char* message, const rastra::ReadProblem& problem) {
    const std::string reason = problem.Refused() ? rastra::DescribeProblem(problem) : "";
    return reason.empty() ? QString(message)
                          : QString(message) + "\n" + QString::fromStdString(reason);
}

} // namespace

void TMainForm::AcOpenExecute() {
    if (m_bBusy)
        return;
    if (!OpenPicDlg.Execute(this))
        return;
    OpenFile(OpenPicDlg.FileName);
}

void TMainForm::OpenFile(const QString& fileName) {
    if (m_bBusy)
        return;
    WaitCursor cursor;
    rastra::SimpleImageLoader loader;
    rastra::GDIImage picture;
    // A refused file leaves the shown photo's EXIF block in place, so a later JPEG
    // save writes the block of the picture on screen, not none or another's.
    const rastra::ByteBuffer shownExif = m_vExif;
    m_vExif.clear();

    if (!loader.Load(FileSystemName(fileName), picture, rastra::ffByName, true)) {
        m_vExif = shownExif;
        TeMessage1.Execute(WithReason("Error loading image", loader.LastProblem()));
        return;
    }
    loader.GetApp1(m_vExif);
    picture.ChangeOrientation(rastra::orTopDown);
    picture.ConvertFormat(rastra::ifBGR);

    // The engine keeps what it held when it refuses a picture, so after a refusal
    // it still belongs to the picture in the windows.
    if (picture.m_nFormat != rastra::ifBGR ||
        !m_Fixer.LoadPicture(picture, FileSystemName(fileName))) {
        m_vExif = shownExif;
        cursor.Restore();
        TeMessage1.Execute(WithReason("Error loading image.", m_Fixer.LoadProblem()));
        return;
    }

    TrgImgForm->DisablePaint();
    SrcImgForm->DisablePaint();
    SrcImgForm->SetImage(picture);
    TrgImgForm->SetImage(picture);
    SrcImgForm->SetZoom(1.0);
    TrgImgForm->SetZoom(1.0);
    m_bImageLoaded = true;
    cursor.Restore();
    SrcImgForm->EnablePaint();

    FilterClick();

    SrcImgForm->RepaintWindow();
    TrgImgForm->RepaintWindow();
    TrgImgForm->EnablePaint();

    const QFileInfo opened(fileName);
    SavePicDlg.FileName = opened.completeBaseName();
    SavePicDlg.InitialDir = opened.absolutePath();
    SavePicDlg.DefaultExt = "bmp";
}

void TMainForm::AcSaveExecute() {
    if (m_bBusy)
        return;
    if (!m_bImageLoaded) {
        TeMessage1.Execute("No image is loaded.");
        return;
    }
    // The result picture, never the live preview's buffer.
    SaveImage(*TrgImgForm->m_pImage);
}

void TMainForm::SaveImage(const rastra::GDIImage& picture) {
    SavePicDlg.FilterIndex = FileTypeForDefaultExt(SavePicDlg.DefaultExt);
    const QString suggested = SavePicDlg.FileName;
    if (!SavePicDlg.Execute(this))
        return;
    const QString chosen = SavePicDlg.FileName;
    const QString name = SaveFileName(chosen, SavePicDlg.FilterIndex);
    // The dialog asked about the name it was given; a name the extension rule made
    // from it gets the same question before anything is replaced.
    if (name != chosen && QFileInfo::exists(name) &&
        !TeMessage1.Ask(QString("%1 already exists.\nDo you want to replace it?")
                            .arg(QFileInfo(name).fileName()))) {
        // Declined: nothing is written, and the dialog keeps the name it suggested.
        SavePicDlg.FileName = suggested;
        return;
    }

    WaitCursor cursor;
    rastra::SimpleImageLoader loader;
    rastra::GDIImage copy;
    copy.Assign(picture);
    copy.ConvertFormat(rastra::ifRGB);

    const QFileInfo target(name);
    const QString extension = target.suffix().toLower();
    const std::string fileName = FileSystemName(name);
    bool written = false;
    if (extension == "bmp") {
        written = loader.Save(fileName, copy, rastra::ffBMP, 100, false);
    } else if (extension == "jpg") {
        const bool haveExif = !m_vExif.empty();
        JPGQuality->chkPreserveEXIF->setEnabled(haveExif);
        JPGQuality->chkPreserveEXIF->setChecked(haveExif);
        if (JPGQuality->ShowModal() != QDialog::Accepted) {
            // Nothing is written, and the dialog keeps the name it suggested.
            SavePicDlg.FileName = suggested;
            return;
        }
        loader.SetApp1(m_vExif);
        written = loader.Save(fileName, copy, rastra::ffJPEG, JPGQuality->QualityBar->value(),
                              JPGQuality->chkPreserveEXIF->isChecked());
    } else {
        copy.ChangeOrientation(rastra::orBottomUp);
        written = loader.Save(fileName, copy, rastra::ffPNG, 100, false);
    }
    cursor.Restore();

    SavePicDlg.FileName = target.absolutePath() + '/' + target.completeBaseName();
    SavePicDlg.InitialDir = target.absolutePath();
    SavePicDlg.DefaultExt = '.' + target.suffix();
    if (!written)
        TeMessage1.Execute("Error saving image.");
}
