// "Faithful to the file" and "Suggest settings": additions to the desktop program that
// leave its first start, "Default" and "Process" as they were.

#include "ui/main_form.h"

#include "engine/faithful_step.h"
#include "engine/flat_block_blur.h"
#include "engine/suggested_faithful.h"
#include "ui/image_form.h"
#include "ui/settings_store.h"
#include "ui/track_bar.h"
#include "workflow/positions.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>

namespace {

const char* const kFaithfulKey = "Repair/FaithfulToTheFile";

} // namespace

void TMainForm::AddFaithfulCommands(QMenu* menu) {
    AcFaithful = new QAction("&Faithful to the file", this);
    AcFaithful->setObjectName("AcFaithful");
    AcFaithful->setCheckable(true);
    AcFaithful->setChecked(ProgramSettings()->value(kFaithfulKey, false).toBool());
    AcFaithful->setToolTip("Keep the repair within the file's own quantisation steps");
    connect(AcFaithful, &QAction::toggled, this, [this](bool on) { AcFaithfulToggled(on); });
    AcSuggest = new QAction("S&uggest settings", this);
    AcSuggest->setObjectName("AcSuggest");
    AcSuggest->setToolTip("Set the sliders from the file's own quantisation tables and repair");
    connect(AcSuggest, &QAction::triggered, this, [this] { AcSuggestExecute(); });
    menu->addSeparator();
    menu->addAction(AcFaithful);
    menu->addAction(AcSuggest);
}

bool TMainForm::FaithfulOn() const {
    return AcFaithful != nullptr && AcFaithful->isChecked() && m_Coefficients.Components() > 0;
}

void TMainForm::AcFaithfulToggled(bool on) {
    ProgramSettings()->setValue(kFaithfulKey, on);
    // The result window shows the choice at once.
    if (m_bImageLoaded && !m_bBusy)
        FilterClick();
}

void TMainForm::AcSuggestExecute() {
    if (m_bBusy)
        return;
    if (!m_bImageLoaded) {
        TeMessage1.Execute("No image is loaded.");
        return;
    }
    // The suggestion sets the four sliders apart, which the simple mode's coupling would
    // undo: the advanced layout shows them.
    if (!AdvancedModeCheck->isChecked()) {
        AdvancedModeCheck->setChecked(true);
        AdvancedModeCheckClick();
    }
    const workflow::SliderPositions p = workflow::SuggestedPositions(m_Coefficients);
    TB_RngQuant->SetPosition(p.Blotch);
    TB_DeRngQuant->SetPosition(p.Artifacts);
    TB_StretchContrast->SetPosition(p.Contrast);
    TB_NoiseAddition->SetPosition(p.Crispness);
    FilterClick();
}

void TMainForm::MakePreviewFaithful(int x0, int y0, int x1, int y1) {
    if (!FaithfulOn() || TrgImgForm == nullptr || TrgImgForm->m_pBuffer == nullptr)
        return;
    // As the whole repair does it, over the MCUs the step will project.
    if (const int radius = JPEG::FlatBlockBlurRadius(m_Coefficients);
        radius > 0 && m_Coefficients.Components() > 0) {
        const int mw = m_Coefficients.McuWidth(), mh = m_Coefficients.McuHeight();
        JPEG::BlurFlatBlocksRect(*TrgImgForm->m_pBuffer, m_Coefficients, radius, x0 / mw * mw,
                                 y0 / mh * mh, (x1 / mw + 1) * mw - 1, (y1 / mh + 1) * mh - 1,
                                 m_Fixer.Threads());
    }
    JPEG::ApplyFaithfulStepRect(*TrgImgForm->m_pBuffer, m_Coefficients,
                                JPEG::SuggestFaithfulOptions(m_Coefficients), m_Fixer.Threads(), x0,
                                y0, x1, y1);
}
