// What the main window keeps of the photos it opened and the files it wrote: the
// caption, the recent files and the folders the file dialogs start in.

#include "ui/main_form.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/recent_files.h"
#include "ui/settings_store.h"

#include <QFileInfo>

void TMainForm::NoteOpened(const QString& fileName) {
    const QFileInfo opened(fileName);
    const rastra::GDIImage* picture = SrcImgForm ? SrcImgForm->m_pImage : nullptr;
    QString caption = QString("Quellmark - %1").arg(opened.fileName());
    if (picture)
        caption += QString(" (%1 \u00d7 %2)").arg(picture->m_nWidth).arg(picture->m_nHeight);
    setWindowTitle(caption);

    // The next open starts where this photo lies, however it was opened (the dialog,
    // the command line, a drop or the recent files).
    OpenPicDlg.InitialDir = opened.absolutePath();
    // A save goes where the last one went, once there was one; before that, beside
    // the photo.
    if (!m_sSaveFolder.isEmpty() && QFileInfo(m_sSaveFolder).isDir())
        SavePicDlg.InitialDir = m_sSaveFolder;
    m_pRecentFiles->Add(fileName);
}

void TMainForm::NoteSaved(const QString& fileName) {
    m_sSaveFolder = QFileInfo(fileName).absolutePath();
    StoreSaveFolder(*this);
}
