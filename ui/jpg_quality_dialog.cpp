#include "ui/jpg_quality_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

TJPGQuality* JPGQuality = nullptr;

TJPGQuality::TJPGQuality(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The frame has a title but no close button: the dialog ends only by its buttons.
    setWindowTitle("JPEG parameters");
    setFixedSize(320, 105);
    setModal(true);

    m_pChooseLabel = new QLabel("Choose JPEG quality:", this);
    m_pChooseLabel->setGeometry(8, 12, 120, 20);

    QualityBar = new QSlider(Qt::Horizontal, this);
    QualityBar->setObjectName("QualityBar");
    QualityBar->setRange(1, 100);
    QualityBar->setValue(100);
    QualityBar->setTickInterval(5);
    QualityBar->setTickPosition(QSlider::TicksBelow);
    QualityBar->setGeometry(130, 8, 182, 28);

    m_pLowestLabel = new QLabel("Lowest", this);
    m_pLowestLabel->setGeometry(130, 36, 60, 16);
    m_pBestLabel = new QLabel("Best", this);
    m_pBestLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pBestLabel->setGeometry(252, 36, 60, 16);

    chkPreserveEXIF = new QCheckBox("Preserve EXIF information", this);
    chkPreserveEXIF->setObjectName("chkPreserveEXIF");
    chkPreserveEXIF->setChecked(true);
    chkPreserveEXIF->setGeometry(8, 72, 150, 22);

    TeButton1 = new QPushButton("OK", this);
    TeButton1->setObjectName("TeButton1");
    TeButton1->setDefault(true);
    TeButton1->setGeometry(172, 70, 65, 25);
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::accept);

    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setGeometry(245, 70, 65, 25);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

int TJPGQuality::ShowModal() {
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}
