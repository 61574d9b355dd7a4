// The live preview: while a repair slider moves, the result window shows the repair
// of a 100 x 100 square in the middle of its view, framed and marked "Preview ".

#include "ui/main_form.h"

#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/track_bar.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

const QString kPreviewMark = "Preview ";
const QColor kPreviewColour(223, 0, 0);

} // namespace

void TMainForm::StartPreview() {
    if (!m_bImageLoaded || m_bBusy)
        return;
    OffTimer->stop();
    // Restarting makes the timer fire 50 ms after the latest change, so a fast drag
    // does not start a region run per slider step.
    PreviewTimer->stop();
    PreviewTimer->start();
    m_bPreviewPending = true;
}

void TMainForm::TB_DeRngQuantChange() {
    if (focusWidget() == TB_DeRngQuant)
        StartPreview();
}

void TMainForm::TB_StretchContrastChange() {
    if (focusWidget() == TB_StretchContrast)
        StartPreview();
}

void TMainForm::TB_NoiseAdditionChange() {
    if (focusWidget() == TB_NoiseAddition)
        StartPreview();
}

void TMainForm::SliderMouseDown() {
    DrawPreview();
}

void TMainForm::SliderMouseUp() {
    m_bPreviewPending = false;
    if (!PreviewTimer->isActive())
        OffTimer->start();
}

void TMainForm::PreviewTimerTimer() {
    PreviewTimer->stop();
    if (m_bPreviewPending)
        DrawPreview();
    else
        ShowPlainResult();
    if (!m_bPreviewPending)
        OffTimer->start();
}

void TMainForm::OffTimerTimer() {
    OffTimer->stop();
    PreviewTimer->stop();
    ShowPlainResult();
}

void TMainForm::ShowPlainResult() {
    if (!TrgImgForm)
        return;
    TrgImgForm->SetShowBuffer(false);
    TrgImgForm->PaintImage();
}

bool TMainForm::PreviewFits(int wx0, int wy0, int wx1, int wy1, int textWidth) const {
    return wx0 >= 0 && wy0 >= 0 && wx1 < TrgImgForm->m_nViewWidth &&
           wy1 < TrgImgForm->m_nViewHeight && wx1 - wx0 >= textWidth;
}

void TMainForm::DrawPreview() {
    if (m_bBusy || !TrgImgForm)
        return;
    TImgForm* result = TrgImgForm;
    const QFontMetrics metrics(result->font());
    const int textWidth = metrics.horizontalAdvance(kPreviewMark);

    // The square is centred in the visible part of the picture.
    const double z = result->Zoom();
    int x =
        int((std::min(int(z * result->m_pBuffer->m_nWidth), result->m_nViewWidth) - z * 100) * 0.5);
    int y = int((std::min(int(z * result->m_pBuffer->m_nHeight), result->m_nViewHeight) - z * 100) *
                0.5);
    result->WindowToImage(x, y);
    int x0 = x, y0 = y, x1 = x + 100, y1 = y + 100;

    auto toWindow = [result](int px0, int py0, int px1, int py1, int& wx0, int& wy0, int& wx1,
                             int& wy1) {
        wx0 = px0;
        wy0 = py0;
        wx1 = px1;
        wy1 = py1;
        result->ImageToWindow(wx0, wy0);
        result->ImageToWindow(wx1, wy1);
    };
    int wx0, wy0, wx1, wy1;
    toWindow(x0, y0, x1, y1, wx0, wy0, wx1, wy1);
    if (!PreviewFits(wx0, wy0, wx1, wy1, textWidth))
        return;

    result->SetShowBuffer(true);
    SetEngineParameters();
    m_Fixer.SetProgress(nullptr, nullptr);
    m_Fixer.ProcessRect(x0, y0, x1, y1);
    toWindow(x0, y0, x1, y1, wx0, wy0, wx1, wy1);
    if (!PreviewFits(wx0, wy0, wx1, wy1, textWidth)) {
        result->SetShowBuffer(false);
        return;
    }

    result->m_pBuffer->Assign(*result->m_pImage);
    m_Fixer.RenderRect(result->m_pBuffer, x0, y0, x1, y1);
    MakePreviewFaithful(x0, y0, x1, y1);
    result->PaintImage();

    QPainter painter(&result->Canvas());
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(QPen(kPreviewColour, 0, Qt::DashLine));
    painter.setFont(result->font());
    const QPoint outline[] = {QPoint(wx0, wy0), QPoint(wx1, wy0), QPoint(wx1, wy1),
                              QPoint(wx0, wy1), QPoint(wx0, wy0)};
    painter.drawPolyline(outline, 5);
    // The text's top-left corner sits just inside the frame's top-right corner.
    painter.drawText(QPoint(wx1 - 1 - textWidth, wy0 + 2 + metrics.ascent()), kPreviewMark);
    painter.end();
    result->ShowDrawnOver();

    result->SetShowBuffer(false);
}
