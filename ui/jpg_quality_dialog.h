#pragma once
// The "JPEG parameters" dialog: the quality of a JPEG save (1..100) and whether the
// opened file's EXIF block goes into it. Created once; keeps its settings for the run.

#include "ui/tick_slider.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TJPGQuality : public QDialog {
    Q_OBJECT
public:
    explicit TJPGQuality(QWidget* parent = nullptr);

    TTickSlider* QualityBar;
    QCheckBox* chkPreserveEXIF;
    QPushButton* TeButton1;
    QPushButton* CancelButton;

    // Modal run centred on the main window; QDialog::Accepted for "OK".
    int ShowModal();

    // The EXIF box before a JPEG save: with an EXIF block to keep, enabled and on (at
    // the first JPEG save of a run: the choice the user made last, in an earlier run);
    // without a block disabled and off.
    void PrepareExifBox(bool haveExif);
    // After "OK": the box's state is the choice remembered for the next run.
    void NoteExifChoice();
    // The user's last choice (remembered between runs; on when nothing is stored).
    bool m_bPreserveExifChoice = true;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitToCaptions();
    bool m_bExifChosenThisRun = false;

    QLabel* m_pChooseLabel;
    QLabel* m_pLowestLabel;
    QLabel* m_pBestLabel;
};

extern TJPGQuality* JPGQuality;
