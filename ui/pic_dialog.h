#pragma once
// The open and save picture dialogs: Qt's own file dialog (the open dialog with a
// preview pane) with the filters written as "Name (*.x)|*.x|...", a 1-based file
// type, and the name, folder and default extension that the commands keep between
// uses. A test answers through Chooser instead of a modal dialog.

#include <QString>
#include <functional>

class QWidget;

class TPicDialog {
public:
    enum Kind { kOpen, kSave };
    using Chooser = std::function<bool(TPicDialog& dialog)>;

    TPicDialog(Kind kind, QString filter);

    // Shows the dialog; true when the user chose a file, which is then in FileName
    // (a full path) with its type in FilterIndex.
    bool Execute(QWidget* parent);

    Kind m_nKind;
    QString Filter;
    int FilterIndex = 1;
    QString FileName;
    QString InitialDir;
    QString DefaultExt;
    Chooser m_fnChooser;
    // Called with Qt's dialog once it is set up, just before it runs (tests drive it).
    std::function<void(QWidget* dialog)> m_fnShown;
};
