#pragma once
// The "Image Size" dialog: asks for the pixel size (and resampling method) of the
// picture "Resize and Save as ..." writes. The size can be typed as pixel dimensions,
// as a document size with a resolution, in several units each; the fields stay
// consistent, values are checked as they are typed, and the "Pixel Dimensions" caption
// shows the memory size of the new picture.

#include "ui/message_box.h"
#include "workflow/image_size_model.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The arithmetic (sizes, bounds, units, rounding) is the model's; the dialog keeps the
// model told of each unit box and of "Constrain Proportions".
class TFormImageResize : public QDialog, public workflow::ImageSizeModel {
    Q_OBJECT
public:
    explicit TFormImageResize(QWidget* parent = nullptr);

    // Shows the dialog modally for a picture of width x height (clamped into
    // 1..maxSize at once). On "Ok": the new size in width and height, the method box's
    // index in method (-1 while "Stretch Image:" is off), and true.
    bool Execute(int& width, int& height, int maxSize, int& method);

    // Event handlers.
    void EditChange(QLineEdit* box);
    void eEnter(QLineEdit* box);
    void eExit(QWidget* control);
    void ComboBoxChange(QComboBox* box);
    void chProportionsClick();
    void chResampleClick();
    void btOkClick();

    // Writes every field but `except` (-1 or 5: none), then the size caption.
    void ShowFields(int except);
    void UpdateSizeCaption();

    // The text a field's value shows in a unit's decimals (the system's separator).
    static QString ValueText(double value, int decimals);

    bool m_bValid = true;
    bool m_bUpdating = false;
    bool m_bEditing = false;
    bool m_bKeepProportions = true;
    int m_nPendingMsg = 0;
    QLineEdit* m_pLastEdited = nullptr;
    QWidget* m_pLastExited = nullptr;

    QGroupBox* GroupBox2; // "Pixel Dimensions"
    QGroupBox* GroupBox1; // the document size, without caption
    QLineEdit* ePixWdt;
    QLineEdit* ePixHgt;
    QLineEdit* eDocWdt;
    QLineEdit* eDocHgt;
    QLineEdit* eRes;
    QComboBox* cbPixWdt;
    QComboBox* cbPixHgt;
    QComboBox* cbDocWdt;
    QComboBox* cbDocHgt;
    QComboBox* cbRes;
    QCheckBox* chProportions;
    QCheckBox* chResample;
    QComboBox* cbResample;
    QPushButton* btOk;
    QPushButton* btCancel;
    // The link marks beside the pixel fields (1 to 3) and the document fields (7 to 9).
    QFrame* Shape1;
    QFrame* Shape2;
    QFrame* Shape3;
    QFrame* Shape7;
    QFrame* Shape8;
    QFrame* Shape9;

    // The dialog's own message box ("Invalid numeric entry", "Value out of bounds,
    // closest value inserted"): a plain one, which tests read through its sink.
    TMessageBox Messages;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    QLineEdit* MakeField(QWidget* group, int field, const QString& label, const QStringList& units);
    // The widths and heights the layout gives its columns, rows and captioned controls.
    struct Room {
        int label; // the field labels' column, up to the edit boxes
        int unit;  // the unit boxes
        int row;   // a field's row
        QSize proportions, resample, method, button;
    };
    // Lays the dialog out with the given room; the designed dialog when it is the
    // designed one.
    void Place(const Room& room);
    // Grows the layout where a caption lacks room; the dialog's fixed size follows.
    void FitToCaptions();
    int FieldOf(const QObject* control) const;
    double ReadBox(int field) const;
    void WriteField(int field);
    void RefuseKeystroke(QLineEdit* box, int field);
    // Clamps a typed value into m_dCurMin..m_dCurMax, marking the dialog invalid with
    // the out-of-bounds message when it had to.
    double ClampTyped(double value);
    void MarkValid();
    void MarkInvalid(int message);

    QLabel* m_pLabels[kFields];
    QLineEdit* m_pEdits[kFields];
    QComboBox* m_pUnits[kFields];
    QString m_sAccepted[kFields];
    bool m_bFirstFocus = false;
};

extern TFormImageResize* FormImageResize;
