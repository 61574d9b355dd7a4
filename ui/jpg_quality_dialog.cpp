#include "ui/jpg_quality_dialog.h"

#include "ui/tick_slider.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TJPGQuality* JPGQuality = nullptr;

namespace {

// The client area the dialog opens with when its captions fit in it.
constexpr QSize kClientSize(320, 105);

} // namespace

TJPGQuality::TJPGQuality(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // The frame has a title but no close button: the dialog ends only by its buttons.
    setWindowTitle("JPEG parameters");
    setModal(true);

    m_pChooseLabel = new QLabel("Choose JPEG quality:", this);

    QualityBar = new TTickSlider(this);
    QualityBar->setObjectName("QualityBar");
    QualityBar->setRange(1, 100);
    QualityBar->setValue(100);
    QualityBar->setTickInterval(5);
    QualityBar->setTickPosition(QSlider::TicksBelow);
    QualityBar->setMinimumWidth(182);
    QualityBar->setFixedHeight(28);

    m_pLowestLabel = new QLabel("Lowest", this);
    m_pBestLabel = new QLabel("Best", this);
    m_pBestLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    chkPreserveEXIF = new QCheckBox("Preserve EXIF information", this);
    chkPreserveEXIF->setObjectName("chkPreserveEXIF");
    chkPreserveEXIF->setChecked(true);

    TeButton1 = new QPushButton("OK", this);
    TeButton1->setObjectName("TeButton1");
    TeButton1->setDefault(true);
    TeButton1->setMinimumSize(65, 25);
    connect(TeButton1, &QPushButton::clicked, this, &QDialog::accept);

    CancelButton = new QPushButton("Cancel", this);
    CancelButton->setObjectName("CancelButton");
    CancelButton->setMinimumSize(65, 25);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The quality caption left of the slider, its two ends named under it, the EXIF
    // box and the buttons along the bottom. A grid sizes every caption from its font,
    // so a skin's bold face or a larger desktop font never cuts one short.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);
    grid->addWidget(m_pChooseLabel, 0, 0);
    grid->addWidget(QualityBar, 0, 1, 1, 2);
    grid->addWidget(m_pLowestLabel, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_pBestLabel, 1, 2, Qt::AlignRight | Qt::AlignTop);
    grid->setRowStretch(2, 1);
    grid->addWidget(chkPreserveEXIF, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(TeButton1);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    FitToCaptions();
}

void TJPGQuality::FitToCaptions() {
    // The dialog keeps one size for a skin and font, as wide as its captions need
    // and never smaller than the client area it was designed with.
    layout()->invalidate();
    layout()->activate();
    setFixedSize(layout()->minimumSize().expandedTo(kClientSize));
}

void TJPGQuality::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        FitToCaptions();
}

void TJPGQuality::showEvent(QShowEvent* event) {
    FitToCaptions();
    QDialog::showEvent(event);
}

void TJPGQuality::PrepareExifBox(bool haveExif) {
    // Within a run the box is on for every file with a block, whatever the previous
    // save chose; only the run's first save starts from the remembered choice.
    chkPreserveEXIF->setEnabled(haveExif);
    chkPreserveEXIF->setChecked(haveExif && (m_bExifChosenThisRun || m_bPreserveExifChoice));
}

void TJPGQuality::NoteExifChoice() {
    if (!chkPreserveEXIF->isEnabled())
        return;
    m_bPreserveExifChoice = chkPreserveEXIF->isChecked();
    m_bExifChosenThisRun = true;
}

int TJPGQuality::ShowModal() {
    FitToCaptions();
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}
