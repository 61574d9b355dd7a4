#include "ui/pic_dialog.h"

#include "ui/open_preview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QStringList>

namespace {

// "Bitmaps (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg" holds pairs of a description and its
// patterns; Qt wants "Bitmaps (*.bmp)" with the patterns inside the parentheses.
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const qsizetype paren = description.indexOf('(');
        if (paren >= 0)
            description = description.left(paren).trimmed();
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        result << QString("%1 (%2)").arg(description, patterns);
    }
    return result;
}

// Qt's own dialog lays itself out on a grid; the preview takes a column of its own
// at the right, over the full height, and follows the file under the cursor.
void AddPreview(QFileDialog& dialog) {
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (grid == nullptr)
        return;
    auto* preview = new TOpenPreview(&dialog);
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, &TOpenPreview::ShowFile);
}

} // namespace

TPicDialog::TPicDialog(Kind kind, QString filter) : m_nKind(kind), Filter(std::move(filter)) {}

bool TPicDialog::Execute(QWidget* parent) {
    if (m_fnChooser)
        return m_fnChooser(*this);

    QFileDialog dialog(parent);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = NameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!InitialDir.isEmpty())
        dialog.setDirectory(InitialDir);
    QString suffix = DefaultExt;
    if (suffix.startsWith('.'))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    if (m_nKind == kOpen) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
        AddPreview(dialog);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);

    if (m_fnShown)
        m_fnShown(&dialog);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const QString chosen = dialog.selectedFiles().first();
        const QFileInfo info(chosen);
        // The save dialog refuses a file that exists but cannot be written.
        if (m_nKind == kSave && info.exists() && !info.isWritable()) {
            QMessageBox::warning(
                &dialog, dialog.windowTitle(),
                QString("%1 is read-only.\nUse a different name.").arg(info.fileName()));
            continue;
        }
        FileName = chosen;
        FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (FilterIndex < 1)
            FilterIndex = 1;
        return true;
    }
}
