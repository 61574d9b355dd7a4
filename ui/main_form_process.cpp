// The bottom panel of the main window: slider coupling, the two layouts, "Process"
// and "Default"; the commands that act on both image windows at once; and the median
// command.

#include "ui/main_form.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/median_dialog.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"
#include "ui/track_bar.h"
#include "workflow/positions.h"
#include "workflow/repair.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

void TMainForm::FormCreate() {
    SetDefaultSliders();
}

void TMainForm::SetDefaultSliders() {
    const workflow::SliderPositions& d = workflow::kDefaultPositions;
    TB_DeRngQuant->SetPosition(d.Artifacts);
    TB_StretchContrast->SetPosition(d.Contrast);
    TB_NoiseAddition->SetPosition(d.Crispness);
    TB_RngQuant->SetPosition(d.Blotch);
}

void TMainForm::CoupleSliders() {
    if (!AdvancedModeCheck->isChecked()) {
        const int position = TB_RngQuant->Position();
        TB_DeRngQuant->SetPosition(std::min(TB_DeRngQuant->maximum(), position));
        TB_NoiseAddition->SetPosition(workflow::SimpleModeCrispness(position));
        TB_StretchContrast->SetPosition(0);
    }
    if (focusWidget() == TB_RngQuant)
        StartPreview();
}

void TMainForm::ApplyModeLayout(bool advanced) {
    const int checkLeft = AdvancedModeCheck->x();
    const int checkWidth = AdvancedModeCheck->width();
    const int checkHeight = AdvancedModeCheck->height();
    if (advanced) {
        TB_RngQuant->setTickPosition(QSlider::TicksBelow);
        TePanel1->setFixedHeight(56);
        TeLabel1->setText("Blotchy look removal");
        TB_RngQuant->move(checkLeft + checkWidth, 21);
        TeLabel1->setGeometry(TB_RngQuant->x() + 8, 4, 125, TeLabel1->height());
        TB_DeRngQuant->move(TB_RngQuant->x() + TB_RngQuant->width(), 21);
        TeLabel2->move(TB_DeRngQuant->x() + 8, 4);
        TB_StretchContrast->move(TB_DeRngQuant->x() + TB_DeRngQuant->width(), 21);
        TeLabel3->move(TB_StretchContrast->x() + 8, 4);
        TB_NoiseAddition->move(TB_StretchContrast->x() + TB_StretchContrast->width(), 21);
        TeLabel4->move(TB_NoiseAddition->x() + 8, 4);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 TB_DeRngQuant, TeLabel2, TB_StretchContrast, TeLabel3, TB_NoiseAddition, TeLabel4})
            w->show();
        Filter->move(TB_NoiseAddition->x() + TB_NoiseAddition->width(), 14);
        Default->move(Filter->x() + Filter->width() + 3, 14);
        AdvancedModeCheck->move(checkLeft, 56 / 2 - checkHeight / 2);
        return;
    }

    TB_RngQuant->setTickPosition(QSlider::NoTicks);
    const int panelHeight = 34;
    TePanel1->setFixedHeight(panelHeight);
    for (QWidget* w : std::initializer_list<QWidget*>{TB_DeRngQuant, TeLabel2, TB_StretchContrast,
                                                      TeLabel3, TB_NoiseAddition, TeLabel4})
        w->hide();
    TeLabel1->setText("Filter strength");
    TeLabel1->setGeometry(checkLeft + checkWidth + 5, panelHeight / 2 - checkHeight / 2 + 3, 80,
                          TeLabel1->height());
    TB_RngQuant->move(TeLabel1->x() + TeLabel1->width(),
                      panelHeight / 2 - TB_RngQuant->height() / 2);
    Filter->move(Filter->x(), TB_RngQuant->y() + 3);
    Default->move(Default->x(), TB_RngQuant->y() + 3);
    AdvancedModeCheck->move(checkLeft, panelHeight / 2 - checkHeight / 2);
    TB_DeRngQuant->SetPosition(TB_RngQuant->Position());
    Filter->move(TB_RngQuant->x() + TB_RngQuant->width(), Filter->y());
    Default->move(Filter->x() + Filter->width() + 5, Default->y());
    CoupleSliders();
}

void TMainForm::AdvancedModeCheckClick() {
    ApplyModeLayout(AdvancedModeCheck->isChecked());
    KeepPanelReachable();
    if (m_bAutoTile)
        Tile(m_nTileDirection);
}

void TMainForm::DefaultClick() {
    if (m_bBusy)
        return;
    SetDefaultSliders();
    FilterClick();
}

void TMainForm::SetEngineParameters() {
    workflow::ApplyPositions(m_Fixer,
                             {TB_RngQuant->Position(), TB_DeRngQuant->Position(),
                              TB_StretchContrast->Position(), TB_NoiseAddition->Position()});
}

void TMainForm::FilterClick() {
    if (m_bBusy)
        return;
    if (!m_bImageLoaded) {
        TeMessage1.Execute("No image is loaded.");
        return;
    }
    m_bBusy = true;
    // However the run ends (an exception, memory running out), the result window
    // paints again, the progress display goes away and the program is no longer busy.
    struct RunEnd {
        TMainForm* form;
        ~RunEnd() { form->FinishProcess(); }
    } runEnd{this};

    TrgImgForm->SetImage(*SrcImgForm->m_pImage);

    TProgressBar* bar = TrgImgForm->TeProgressBar1;
    QLabel* label = TrgImgForm->TeLabel1;
    const int clientWidth = TrgImgForm->width();
    const int barTop = int(TrgImgForm->height() * 0.5);
    const TScrollBar* vert = TrgImgForm->ScrollBar_Vert;
    const int barWidth = clientWidth - (vert->isHidden() ? 0 : vert->width());
    bar->setGeometry(bar->x(), barTop, barWidth, bar->height());
    QFont font = label->font();
    font.setPointSize(14);
    label->setFont(font);
    label->move(int((clientWidth - label->width()) * 0.5), barTop - label->height());
    bar->show();
    label->show();

    TrgImgForm->DisablePaint();
    ProcessPicture();
}

void TMainForm::ProcessPicture() {
    SetEngineParameters();
    TProgressBar* bar = TrgImgForm->TeProgressBar1;
    bar->SetMax(m_Fixer.ProgressStepCount());
    bar->setValue(0);
    // The positions are in the engine already, the bar counts its steps, and the generator
    // goes on from where it stands.
    workflow::RepairSettings settings;
    settings.Steps = &TMainForm::ProgressStep;
    settings.ProgressHandle = bar;
    if (FaithfulOn())
        settings.Faithful = &m_Coefficients;
    workflow::Repair(m_Fixer, settings, *TrgImgForm->m_pImage);
}

void TMainForm::FinishProcess() {
    m_Fixer.SetProgress(nullptr, nullptr);
    if (TrgImgForm) {
        TrgImgForm->EnablePaint();
        TrgImgForm->Relayout();
        TrgImgForm->TeProgressBar1->hide();
        TrgImgForm->TeLabel1->hide();
    }
    m_bBusy = false;
}

void TMainForm::ProgressStep(void* handle, int step) {
    auto* bar = static_cast<TProgressBar*>(handle);
    if (bar->Position() > bar->Max())
        bar->SetPosition(bar->Max());
    else
        bar->SetPosition(bar->Position() + step);
}

void TMainForm::ZoomInExecute() {
    if (!m_bImageLoaded)
        return;
    SrcImgForm->ZoomBy(0.2);
    TrgImgForm->ZoomBy(0.2);
}

void TMainForm::ZoomOutExecute() {
    if (!m_bImageLoaded)
        return;
    SrcImgForm->ZoomBy(-0.2);
    TrgImgForm->ZoomBy(-0.2);
}

void TMainForm::FitExecute() {
    if (!m_bImageLoaded)
        return;
    SrcImgForm->SetZoom(1.0);
    TrgImgForm->SetZoom(1.0);
}

void TMainForm::SyncScroll(TImgForm* form, int horizontal, int vertical) {
    TImgForm* other = form == SrcImgForm ? TrgImgForm : SrcImgForm;
    if (other == nullptr || other == form)
        return;
    // Both windows hold pictures of one size at one zoom, so the ratio is 1 whenever
    // the other bar shows; it is kept for windows whose ranges differ.
    auto follow = [](TScrollBar* mine, TScrollBar* theirs, int position) {
        const int ownRange = mine->Max() - mine->Min();
        if (theirs->isHidden() || ownRange <= 0)
            return;
        const double ratio = double(theirs->Max() - theirs->Min()) / ownRange;
        theirs->SetPosition(int(position * ratio));
    };
    follow(form->ScrollBar_Vert, other->ScrollBar_Vert, vertical);
    follow(form->ScrollBar_Hor, other->ScrollBar_Hor, horizontal);
}

void TMainForm::AcMedianExecute() {
    if (m_bBusy)
        return;
    if (!m_bImageLoaded) {
        TeMessage1.Execute("No image is loaded.");
        return;
    }
    MedianDlg->ShowModal();
}
