// The main window's file commands: "Open" and "Save as ...".

#include "ui/main_form.h"

#include <utility>

#include "engine/thread_team.h"
#include "imagefiles/write_failure.h"
#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/jpg_quality_dialog.h"
#include "ui/progress_bar.h"
#include "ui/save_name.h"
#include "ui/wait_cursor.h"
#include "workflow/open_picture.h"
#include "workflow/save_result.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

namespace {

// Shows a save's progress on the bar once it has taken longer than a glance.
struct SaveProgress {
    TProgressBar* Bar;
    QElapsedTimer Clock;
    bool Shown = false;

    explicit SaveProgress(TProgressBar* bar) : Bar(bar) { Clock.start(); }
    static void Report(void* handle, int permille) {
        auto* p = static_cast<SaveProgress*>(handle);
        if (!p->Shown && p->Clock.elapsed() > 300 && p->Bar != nullptr) {
            p->Bar->SetMax(1000);
            p->Bar->setValue(0);
            p->Bar->show();
            p->Shown = true;
        }
        if (p->Shown)
            p->Bar->SetPosition(permille);
    }
    void Done() {
        if (Shown)
            Bar->hide();
    }
};

} // namespace

void TMainForm::OpenFile(const QString& fileName) {
    if (m_bBusy)
        return;
    WaitCursor cursor;
    rastra::GDIImage picture;
    // A refused file leaves the shown photo's EXIF block in place, so a later JPEG
    // save writes the block of the picture on screen, not none or another's; and the
    // engine keeps what it held, so it still belongs to the picture in the windows.
    workflow::Metadata metadata;
    workflow::OpenOptions options;
    options.Format = rastra::ffByName;
    JPEG::FileCoefficients coefficients;
    options.Coefficients = &coefficients;
    const workflow::Status status =
        workflow::OpenForRepair(FileSystemName(fileName), options, m_Fixer, picture, metadata);
    if (status.Why == workflow::Reason::Unreadable) {
        TeMessage1.Execute(WithReason("Error loading image", status.Problem));
        return;
    }
    if (!status) {
        cursor.Restore();
        TeMessage1.Execute(WithReason("Error loading image.", status.Problem));
        return;
    }
    m_vExif = metadata.App1;
    m_Coefficients = std::move(coefficients);
    m_SourceMetadata = metadata.Source;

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
    NoteOpened(fileName);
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
    const QFileInfo target(name);
    const QString extension = target.suffix().toLower();
    workflow::SaveOptions options;
    // The user has agreed to replace an existing file (the dialog asked).
    options.Replace = rastra::Replace::Yes;
    options.Format = extension == "bmp"   ? workflow::FileType::Bmp
                     : extension == "jpg" ? workflow::FileType::Jpg
                                          : workflow::FileType::Png;
    workflow::Metadata metadata;
    metadata.App1 = m_vExif;
    metadata.Source = m_SourceMetadata;
    // The fast writer at its smallest setting: files no larger than zlib's best.
    options.PngCompression = rastra::kPngCompressionSmallest;
    options.Threads = JPEG::AvailableProcessors();
    if (options.Format == workflow::FileType::Jpg) {
        const bool haveExif = metadata.HasExif();
        JPGQuality->PrepareExifBox(haveExif);
        if (JPGQuality->ShowModal() != QDialog::Accepted) {
            // Nothing is written, and the dialog keeps the name it suggested.
            SavePicDlg.FileName = suggested;
            return;
        }
        JPGQuality->NoteExifChoice();
        options.Quality = JPGQuality->QualityBar->value();
        options.KeepExif = JPGQuality->chkPreserveEXIF->isChecked();
    }
    // The closed dialogs' place is painted again before the writing starts, and a long
    // write shows its progress on the result window's bar.
    QCoreApplication::processEvents();
    SaveProgress progress{TrgImgForm->TeProgressBar1};
    options.Progress = &SaveProgress::Report;
    options.ProgressHandle = &progress;
    const bool written = workflow::SaveCopy(FileSystemName(name), picture, metadata, options).Ok();
    progress.Done();
    cursor.Restore();

    SavePicDlg.FileName = target.absolutePath() + '/' + target.completeBaseName();
    SavePicDlg.InitialDir = target.absolutePath();
    SavePicDlg.DefaultExt = '.' + target.suffix();
    if (!written) {
        const std::string reason = rastra::LastWriteFailure();
        TeMessage1.Execute(reason.empty()
                               ? QString("Error saving image.")
                               : "Error saving image.\n" + QString::fromStdString(reason));
    } else {
        NoteSaved(name);
    }
}
