#include "ui/median_dialog.h"

#include "imaging/image.h"
#include "tools/median_filter.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/skins/caption_room.h"
#include "ui/tick_slider.h"
#include "workflow/picture_tools.h"

#include <QCoreApplication>
#include <QEvent>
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

// The dialog as designed; a skin or a desktop font whose captions need more room
// widens the columns or deepens the rows, never less.
constexpr QSize kClientSize(226, 272);
constexpr QRect kGroup(8, 8, 210, 120);
constexpr QRect kFirstRadio(12, 22, 180, 22);
constexpr int kRadioGap = 2;
constexpr int kPanelGap = 6;
constexpr QRect kLowLabel(4, 4, 20, 16);
constexpr int kSliderHeight = 30;
constexpr int kProgressGap = 6;
constexpr int kProgressHeight = 16;
constexpr int kPanelBelow = 8;
constexpr QSize kButton(66, 26);
constexpr int kButtonGap = 6;
constexpr int kSide = 8;
constexpr int kBelowButtons = 8;

void RedrawResult() {
    if (TrgImgForm)
        TrgImgForm->Relayout(true);
}

} // namespace

TMedianDlg::TMedianDlg(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setWindowTitle("Median noise reduction");
    setModal(true);

    GroupBox1 = new QGroupBox("Filter type", this);
    GroupBox1->setObjectName("GroupBox1");
    Radio_MedSquare = new QRadioButton("Square", GroupBox1);
    Radio_MedRound = new QRadioButton("Round", GroupBox1);
    RB_MedX = new QRadioButton("x", GroupBox1);
    RB_MedPlus = new QRadioButton("+", GroupBox1);
    Radio_MedSquare->setObjectName("Radio_MedSquare");
    Radio_MedRound->setObjectName("Radio_MedRound");
    RB_MedX->setObjectName("RB_MedX");
    RB_MedPlus->setObjectName("RB_MedPlus");
    Radio_MedSquare->setChecked(true);

    m_pPanel = new QWidget(this);
    m_pLowLabel = new QLabel("1", m_pPanel);
    m_pHighLabel = new QLabel("10", m_pPanel);
    m_pHighLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TB_Rad = new TTickSlider(m_pPanel);
    TB_Rad->setObjectName("TB_Rad");
    TB_Rad->setRange(workflow::kMinMedianRadius, workflow::kMaxMedianRadius);
    TB_Rad->setValue(3);
    TB_Rad->setPageStep(1);
    TB_Rad->setTickInterval(1);
    TB_Rad->setTickPosition(QSlider::TicksBelow);
    m_pRadiusLabel = new QLabel("Radius", m_pPanel);
    m_pRadiusLabel->setAlignment(Qt::AlignCenter);
    ProgressBar = new QProgressBar(m_pPanel);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();

    ButtonOK = new QPushButton("Filter", this);
    ButtonOK->setObjectName("ButtonOK");
    ButtonClose = new QPushButton("Close", this);
    ButtonClose->setObjectName("ButtonClose");
    ButtonUndo = new QPushButton("Undo", this);
    ButtonUndo->setObjectName("ButtonUndo");
    for (QPushButton* button : {ButtonOK, ButtonClose, ButtonUndo})
        button->setAutoDefault(false);
    ButtonUndo->setEnabled(false);
    resize(kClientSize);
    FitToCaptions();

    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(ButtonUndo, &QPushButton::clicked, this, [this] { ButtonUndoClick(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
    connect(RB_MedX, &QRadioButton::clicked, this, [this] { RB_MedXClick(); });
    connect(RB_MedPlus, &QRadioButton::clicked, this, [this] { RB_MedPlusClick(); });
    connect(Radio_MedSquare, &QRadioButton::clicked, this, [this] { Radio_MedSquareClick(); });
    connect(Radio_MedRound, &QRadioButton::clicked, this, [this] { Radio_MedRoundClick(); });
}

void TMedianDlg::Place(QSize radio, QSize ends, int radiusHeight, QSize button) {
    // The group's title grows with the font as the radio buttons do.
    int y = kFirstRadio.top() + radio.height() - kFirstRadio.height();
    for (QRadioButton* choice : {Radio_MedSquare, Radio_MedRound, RB_MedX, RB_MedPlus}) {
        choice->setGeometry(kFirstRadio.left(), y, radio.width(), radio.height());
        y += radio.height() + kRadioGap;
    }
    const int groupBelow =
        kGroup.height() - (kFirstRadio.top() + 4 * kFirstRadio.height() + 3 * kRadioGap);
    const int width = std::max(kGroup.width(), kFirstRadio.left() + radio.width() +
                                                   (kGroup.width() - kFirstRadio.right() - 1));
    GroupBox1->setGeometry(kGroup.left(), kGroup.top(), width, y - kRadioGap + groupBelow);

    // The radius's two ends above the track bar, its name and the progress bar below.
    const int inner = width - 2 * kLowLabel.left();
    m_pLowLabel->setGeometry(kLowLabel.left(), kLowLabel.top(), ends.width(), ends.height());
    m_pHighLabel->setGeometry(width - kLowLabel.left() - ends.width(), kLowLabel.top(),
                              ends.width(), ends.height());
    y = kLowLabel.top() + ends.height();
    TB_Rad->setGeometry(kLowLabel.left(), y, inner, kSliderHeight);
    y += kSliderHeight;
    m_pRadiusLabel->setGeometry(kLowLabel.left(), y, inner, radiusHeight);
    y += radiusHeight + kProgressGap;
    ProgressBar->setGeometry(kLowLabel.left(), y, inner, kProgressHeight);
    y += kProgressHeight + kPanelBelow;
    const int panelTop = GroupBox1->geometry().bottom() + 1 + kPanelGap;
    m_pPanel->setGeometry(kGroup.left(), panelTop, width, y);

    int x = kGroup.left();
    const int buttonTop = panelTop + y + kPanelBelow;
    for (QPushButton* b : {ButtonOK, ButtonClose, ButtonUndo}) {
        b->setGeometry(x, buttonTop, button.width(), button.height());
        x += button.width() + kButtonGap;
    }
    m_needed = QSize(std::max(kGroup.left() + width, x - kButtonGap) + kSide,
                     buttonTop + button.height() + kBelowButtons);
}

void TMedianDlg::FitToCaptions() {
    // Measured at the designed sizes, then placed with what the captions lack added.
    Place(kFirstRadio.size(), kLowLabel.size(), kLowLabel.height(), kButton);
    QSize radio = kFirstRadio.size();
    for (QRadioButton* choice : {Radio_MedSquare, Radio_MedRound, RB_MedX, RB_MedPlus})
        radio = radio.expandedTo(CaptionRoom(choice));
    const QSize ends = CaptionRoom(m_pLowLabel).expandedTo(CaptionRoom(m_pHighLabel));
    QSize button = kButton;
    for (QPushButton* b : {ButtonOK, ButtonClose, ButtonUndo})
        button = button.expandedTo(CaptionRoom(b));
    // "Filter" reads "Cancel" while the filter runs.
    const QString filter = ButtonOK->text();
    ButtonOK->setText(m_bFiltering ? "Filter" : "Cancel");
    button = button.expandedTo(CaptionRoom(ButtonOK));
    ButtonOK->setText(filter);
    Place(radio, ends, CaptionRoom(m_pRadiusLabel).height(), button);
    // The window stays sizeable; it only grows to show what its captions need.
    resize(size().expandedTo(m_needed));
}

void TMedianDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        FitToCaptions();
}

int TMedianDlg::ShowModal() {
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    return exec();
}

void TMedianDlg::showEvent(QShowEvent* event) {
    FitToCaptions();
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
