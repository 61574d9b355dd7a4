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

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FitToCaptions();

    QLabel* m_pChooseLabel;
    QLabel* m_pLowestLabel;
    QLabel* m_pBestLabel;
};

extern TJPGQuality* JPGQuality;
