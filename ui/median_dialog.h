#pragma once
// The median noise reduction dialog: filters the result window's picture in place with
// a chosen window shape and radius, always from the snapshot taken when the dialog
// opened, and keeps that snapshot for one step of undo.

#include "ui/tick_slider.h"

#include <QDialog>

#include <atomic>
#include <vector>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TMedianDlg : public QDialog {
    Q_OBJECT
public:
    explicit TMedianDlg(QWidget* parent = nullptr);

    // Modal run centred on the main window.
    int ShowModal();

    // Event handlers.
    void FormActivate();
    void ButtonOKClick();
    void ButtonUndoClick();
    void ButtonCloseClick();
    void RB_MedXClick();
    void RB_MedPlusClick();
    void Radio_MedSquareClick();
    void Radio_MedRoundClick();

    // Closing the window by its frame or Escape goes the way "Close" does; while the
    // filter runs it stops the filter instead.
    void reject() override;
    // Stops a running filter at the next band of rows; the picture returns to the
    // snapshot. "Filter" reads "Cancel" while the filter runs and does this.
    void CancelFilter();
    bool Filtering() const { return m_bFiltering; }

    unsigned char m_nType = 3;
    std::vector<unsigned char> m_vUndo;
    std::vector<unsigned char> m_vResult;

    QGroupBox* GroupBox1; // "Filter type"
    QRadioButton* Radio_MedSquare;
    QRadioButton* Radio_MedRound;
    QRadioButton* RB_MedX;
    QRadioButton* RB_MedPlus;
    TTickSlider* TB_Rad;
    QProgressBar* ProgressBar;
    QPushButton* ButtonOK;
    QPushButton* ButtonClose;
    QPushButton* ButtonUndo;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The median filter's row callback: one step of the progress bar.
    static void RowDone(void* dialog);
    void RowProgress();
    void SetFiltering(bool filtering);
    void CopyIntoPicture(const std::vector<unsigned char>& rows);
    bool SnapshotFits() const;
    // Lays the dialog out with radio buttons, radius labels and buttons of the given
    // sizes; the designed dialog when they are the designed ones.
    void Place(QSize radio, QSize ends, int radiusHeight, QSize button);
    // Grows the layout where a caption lacks room; the smallest size follows.
    void FitToCaptions();

    QWidget* m_pPanel;
    QLabel* m_pLowLabel;
    QLabel* m_pHighLabel;
    QLabel* m_pRadiusLabel;
    QSize m_needed;

    bool m_bFiltering = false;
    std::atomic<bool> m_bStop{false};
};

extern TMedianDlg* MedianDlg;
