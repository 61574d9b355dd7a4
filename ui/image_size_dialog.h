#pragma once
// The "Image Size" dialog: asks for the pixel size (and resampling method) of the
// picture "Resize and Save as ..." writes. The size can be typed as pixel dimensions,
// as a document size with a resolution, in several units each; the fields stay
// consistent, values are checked as they are typed, and the "Pixel Dimensions" caption
// shows the memory size of the new picture.

#include "ui/message_box.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormImageResize : public QDialog {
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

    // Sets m_dCurMin and m_dCurMax for a field (0..4) in one of its units.
    void GetBounds(int field, int unit);
    // Takes a value in the field's current unit and derives every other quantity.
    void ApplyValue(double value, int field);
    // Writes every field but `except` (-1 or 5: none), then the size caption.
    void ShowFields(int except);
    void UpdateSizeCaption();

    // The text a field's value shows in a unit's decimals (the system's separator).
    static QString ValueText(double value, int decimals);

    int m_nNewWidth = 1;
    int m_nNewHeight = 1;
    int m_nSrcWidth = 1;
    int m_nSrcHeight = 1;
    int m_nMaxSize = 20000;
    double m_dResolution = 72.0;
    double m_dDocWidth = 1.0 / 72.0;
    double m_dDocHeight = 1.0 / 72.0;
    double m_dCurMin = 1.0;
    double m_dCurMax = 20000.0;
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
    void showEvent(QShowEvent* event) override;

private:
    static constexpr int kFields = 5;
    static constexpr int kMaxUnits = 6;

    void CreateControls();
    QLineEdit* MakeField(QWidget* group, int field, int y, const QString& label,
                         const QStringList& units);
    int FieldOf(const QObject* control) const;
    int UnitOf(int field) const;
    double Factor(int field) const { return m_dFactor[field][UnitOf(field)]; }
    int Decimals(int field) const { return m_nDecimals[field][UnitOf(field)]; }
    double BaseQuantity(int field) const;
    double ReadBox(int field) const;
    void WriteField(int field);
    void RefuseKeystroke(QLineEdit* box, int field);
    // Clamps a typed value into m_dCurMin..m_dCurMax, marking the dialog invalid with
    // the out-of-bounds message when it had to.
    double ClampTyped(double value);
    void MarkValid();
    void MarkInvalid(int message);
    void ApplyValueInFactor(double value, int field, double factor);
    void PixelLimits(int& minWidth, int& maxWidth, int& minHeight, int& maxHeight) const;
    int Limit(double pixels) const;

    QLineEdit* m_pEdits[kFields];
    QComboBox* m_pUnits[kFields];
    double m_dFactor[kFields][kMaxUnits] = {};
    int m_nDecimals[kFields][kMaxUnits] = {};
    QString m_sAccepted[kFields];
    bool m_bFirstFocus = false;
};

extern TFormImageResize* FormImageResize;
