#include "ui/median_dialog.h"

#include "imaging/image.h"
#include "tools/median_filter.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/tick_slider.h"
#include "workflow/picture_tools.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSlider>

#include <algorithm>

TMedianDlg* MedianDlg = nullptr;

namespace {

rastra::GDIImage* ResultPicture() {
    return TrgImgForm ? TrgImgForm->m_pImage : nullptr;
}

void RedrawResult() {
    if (TrgImgForm)
        TrgImgForm->Relayout(true);
}

} // namespace

TMedianDlg::TMedianDlg(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Median noise reduction");
    setModal(true);
    resize(226, 272);

    GroupBox1 = new QGroupBox("Filter type", this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 8, 210, 120);
    Radio_MedSquare = new QRadioButton("Square", GroupBox1);
    Radio_MedRound = new QRadioButton("Round", GroupBox1);
    RB_MedX = new QRadioButton("x", GroupBox1);
    RB_MedPlus = new QRadioButton("+", GroupBox1);
    int y = 22;
    for (QRadioButton* button : {Radio_MedSquare, Radio_MedRound, RB_MedX, RB_MedPlus}) {
        button->setGeometry(12, y, 180, 22);
        y += 24;
    }
    Radio_MedSquare->setObjectName("Radio_MedSquare");
    Radio_MedRound->setObjectName("Radio_MedRound");
    RB_MedX->setObjectName("RB_MedX");
    RB_MedPlus->setObjectName("RB_MedPlus");
    Radio_MedSquare->setChecked(true);

    auto* panel = new QWidget(this);
    panel->setGeometry(8, 134, 210, 96);
    auto* low = new QLabel("1", panel);
    low->setGeometry(4, 4, 20, 16);
    auto* high = new QLabel("10", panel);
    high->setGeometry(186, 4, 20, 16);
    high->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TB_Rad = new TTickSlider(panel);
    TB_Rad->setObjectName("TB_Rad");
    TB_Rad->setRange(workflow::kMinMedianRadius, workflow::kMaxMedianRadius);
    TB_Rad->setValue(3);
    TB_Rad->setPageStep(1);
    TB_Rad->setTickInterval(1);
    TB_Rad->setTickPosition(QSlider::TicksBelow);
    TB_Rad->setGeometry(4, 20, 202, 30);
    auto* radius = new QLabel("Radius", panel);
    radius->setGeometry(4, 50, 202, 16);
    radius->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(panel);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setGeometry(4, 72, 202, 16);
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    ButtonOK = new QPushButton("Filter", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonClose = new QPushButton("Close", this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonUndo = new QPushButton("Undo", this);
    ButtonUndo->setObjectName("ButtonUndo");
    int x = 8;
    for (QPushButton* button : {ButtonOK, ButtonClose, ButtonUndo}) {
        button->setGeometry(x, 238, 66, 26);
        button->setAutoDefault(false);
        x += 72;
    }
    ButtonUndo->setEnabled(false);

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonUndo, &QPushButton::clicked, this, [this] { ButtonUndoClick(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
    connect(RB_MedX, &QRadioButton::clicked, this, [this] { RB_MedXClick(); });
    connect(RB_MedPlus, &QRadioButton::clicked, this, [this] { RB_MedPlusClick(); });
    connect(Radio_MedSquare, &QRadioButton::clicked, this, [this] { Radio_MedSquareClick(); });
    connect(Radio_MedRound, &QRadioButton::clicked, this, [this] { Radio_MedRoundClick(); });
}

int TMedianDlg::ShowModal() {
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}

void TMedianDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once per showing: a window coming back from being minimised is no new showing.
    if (!event->spontaneous())
        FormActivate();
}

void TMedianDlg::FormActivate() {
    m_vUndo.clear();
    m_vResult.clear();
    ButtonUndo->setEnabled(false);
    const rastra::GDIImage* picture = ResultPicture();
    if (picture == nullptr || !workflow::TakeSnapshot(*picture, m_vUndo))
        return;
    m_vResult.resize(m_vUndo.size());
}

bool TMedianDlg::SnapshotFits() const {
    // The snapshot must still match the picture row for row, or the copies would run past
    // one of them.
    const rastra::GDIImage* picture = ResultPicture();
    return picture != nullptr && workflow::SnapshotFits(*picture, m_vUndo) &&
           m_vResult.size() == m_vUndo.size();
}

void TMedianDlg::CopyIntoPicture(const std::vector<unsigned char>& rows) {
    workflow::CopyIntoPicture(rows, *ResultPicture());
}

void TMedianDlg::RowDone(void* dialog) {
    static_cast<TMedianDlg*>(dialog)->RowProgress();
}

void TMedianDlg::RowProgress() {
    const int before = ProgressBar->value() * 100 / std::max(1, ProgressBar->maximum());
    ProgressBar->setValue(ProgressBar->value() + 1);
    // As the main window's progress does: a new percentage lets the events in, so the
    // bar moves and Esc or "Cancel" can stop the filter.
    if (ProgressBar->value() * 100 / std::max(1, ProgressBar->maximum()) != before)
        QCoreApplication::processEvents();
}

void TMedianDlg::SetFiltering(bool filtering) {
    m_bFiltering = filtering;
    ButtonOK->setText(filtering ? "Cancel" : "Filter");
    for (QWidget* control : std::initializer_list<QWidget*>{ButtonClose, GroupBox1, TB_Rad})
        control->setEnabled(!filtering);
    if (filtering)
        ButtonUndo->setEnabled(false);
}

void TMedianDlg::CancelFilter() {
    m_bStop = true;
}

void TMedianDlg::ButtonOKClick() {
    if (m_bFiltering) {
        CancelFilter();
        return;
    }
    if (MainForm == nullptr || !MainForm->m_bImageLoaded || !SnapshotFits())
        return;
    rastra::GDIImage* picture = ResultPicture();
    ProgressBar->setMaximum(picture->m_nHeight);
    ProgressBar->setValue(0);
    ProgressBar->show();
    m_bStop = false;
    SetFiltering(true);
    // Always from the snapshot: another shape or radius replaces the earlier filtering.
    const workflow::Status status =
        workflow::MedianFromSnapshot(*picture, m_vUndo, m_vResult, TB_Rad->value(), m_nType,
                                     &TMedianDlg::RowDone, this, 0, &m_bStop);
    SetFiltering(false);
    ProgressBar->hide();
    if (status.Why == workflow::Reason::MedianStopped) {
        // Stopped: the picture is the snapshot again, as before any filtering.
        CopyIntoPicture(m_vUndo);
        RedrawResult();
        ButtonUndo->setEnabled(false);
        return;
    }
    RedrawResult();
    ButtonUndo->setEnabled(true);
}

void TMedianDlg::ButtonUndoClick() {
    if (!SnapshotFits())
        return;
    CopyIntoPicture(m_vUndo);
    RedrawResult();
    ButtonUndo->setEnabled(false);
}

void TMedianDlg::ButtonCloseClick() {
    if (ButtonUndo->isEnabled())
        ShowProgramMessage("To undo this action click \"Process\"", this);
    m_vUndo.clear();
    m_vUndo.shrink_to_fit();
    m_vResult.clear();
    m_vResult.shrink_to_fit();
    done(QDialog::Accepted);
}

void TMedianDlg::reject() {
    // Esc or the frame's close button while the filter runs stops the filter and
    // keeps the dialog open; otherwise it goes the way "Close" does.
    if (m_bFiltering) {
        CancelFilter();
        return;
    }
    ButtonCloseClick();
}

// The four buttons share a group box, whose exclusivity unticks the other three.
void TMedianDlg::RB_MedXClick() {
    m_nType = msX;
}

void TMedianDlg::RB_MedPlusClick() {
    m_nType = msPlus;
}

void TMedianDlg::Radio_MedSquareClick() {
    m_nType = msSquare;
}

void TMedianDlg::Radio_MedRoundClick() {
    m_nType = msRound;
}
