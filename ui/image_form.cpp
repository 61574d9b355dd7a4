#include "ui/image_form.h"

#include "imaging/image.h"
#include "ui/canvas_context.h"
#include "ui/main_form.h"
#include "ui/progress_bar.h"
#include "ui/scroll_bar.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

TImgForm* SrcImgForm = nullptr;
TImgForm* TrgImgForm = nullptr;

TImgForm::TImgForm(QWidget* parent)
    : QWidget(parent), m_pImage(new rastra::GDIImage), m_pBuffer(new rastra::GDIImage) {
    setMinimumSize(100, 100);
    resize(523, 486);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(false);
    // The window draws every pixel of its client area from its canvas.
    setAttribute(Qt::WA_OpaquePaintEvent);

    ScrollBar_Hor = new TScrollBar(Qt::Horizontal, this);
    ScrollBar_Vert = new TScrollBar(Qt::Vertical, this);
    ScrollBar_Hor->hide();
    ScrollBar_Vert->hide();
    connect(ScrollBar_Hor, &QScrollBar::valueChanged, this, [this] { ScrollBar_HorChange(); });
    connect(ScrollBar_Vert, &QScrollBar::valueChanged, this, [this] { ScrollBar_VertChange(); });

    TeLabel1 = new QLabel("Processing", this);
    TeLabel1->setAlignment(Qt::AlignCenter);
    QFont font("Arial");
    font.setBold(true);
    font.setPixelSize(24);
    TeLabel1->setFont(font);
    TeLabel1->resize(129, 29);
    TeLabel1->hide();

    TeProgressBar1 = new TProgressBar(this);
    TeProgressBar1->resize(510, 33);
    TeProgressBar1->hide();

    AllocateCanvas();
    PlaceScrollBars();
}

TImgForm::~TImgForm() {
    if (SrcImgForm == this)
        SrcImgForm = nullptr;
    if (TrgImgForm == this)
        TrgImgForm = nullptr;
    delete m_pImage;
    delete m_pBuffer;
}

QMdiSubWindow* TImgForm::SubWindow() const {
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void TImgForm::SetCaption(const QString& caption) {
    setWindowTitle(caption);
    if (QMdiSubWindow* frame = SubWindow())
        frame->setWindowTitle(caption);
}

void TImgForm::SetImage(const rastra::GDIImage& image) {
    if (&image != m_pImage)
        m_pImage->Assign(image);
    if (&image != m_pBuffer)
        m_pBuffer->Assign(image);
    Relayout();
}

void TImgForm::SetZoom(double zoom) {
    const int percent = int(zoom * 100 + 0.5);
    m_dZoom = percent * 0.01;
    int shown = percent;
    if (m_dZoom > 5.0) {
        m_dZoom = 5.0;
        shown = 500;
    }
    if (!(m_dZoom >= 0.2)) {
        m_dZoom = 0.2;
        shown = 20;
    }
    SetCaption(QString("%1(%2%)").arg(m_sCaptionPrefix).arg(shown));
    Relayout();
}

void TImgForm::EnablePaint() {
    m_bPaintEnabled = true;
    RepaintWindow();
}

void TImgForm::DisablePaint() {
    m_bPaintEnabled = false;
    RepaintWindow();
}

void TImgForm::ConfigureBar(TScrollBar* bar, int content, int view) {
    if (view < content) {
        // Re-applying the position after the range change clamps it to the new end.
        const int position = bar->Position();
        bar->SetRange(content, view);
        bar->SetPosition(std::min(position, content - view));
        if (bar->isHidden())
            bar->show();
    } else {
        bar->SetRange(content, content);
        bar->SetPosition(0);
        if (!bar->isHidden())
            bar->hide();
        if (bar->Position() != 0)
            bar->SetPosition(0);
    }
}

void TImgForm::Relayout(bool repaintWindow) {
    // 1. The view is the client area less the bars the picture needs; a bar taken
    // for one direction can make the other direction need one too.
    // Window pixels are the screen's device pixels, so that at 100 % one picture pixel
    // covers one pixel of the screen at any scale factor (at 1x they are the widget's).
    const QSize client = WindowPixelSize();
    if (m_canvas.size() != client)
        AllocateCanvas(); // the window went to a screen of another scale
    m_nViewWidth = client.width();
    m_nViewHeight = client.height();
    const int cw = int(m_pImage->m_nWidth * m_dZoom + 0.5);
    const int ch = int(m_pImage->m_nHeight * m_dZoom + 0.5);
    bool horCounted = false;
    bool vertCounted = false;
    for (bool changed = true; changed;) {
        changed = false;
        if (cw > m_nViewWidth && !horCounted) {
            m_nViewHeight -= ToWindowPixels(ScrollBar_Hor->height());
            horCounted = changed = true;
        }
        if (ch > m_nViewHeight && !vertCounted) {
            m_nViewWidth -= ToWindowPixels(ScrollBar_Vert->width());
            vertCounted = changed = true;
        }
    }
    m_nDispWidth = std::min(m_nViewWidth, cw);
    m_nDispHeight = std::min(m_nViewHeight, ch);

    // 2. The bars count the content without rounding.
    ConfigureBar(ScrollBar_Hor, int(m_pImage->m_nWidth * m_dZoom), m_nViewWidth);
    ConfigureBar(ScrollBar_Vert, int(m_pImage->m_nHeight * m_dZoom), m_nViewHeight);
    PlaceScrollBars();

    // 3. and 4.
    UpdateSourceRect();
    PaintImage();

    // 5. The progress display sits in the middle of the view.
    // The controls are placed in the widget's own pixels.
    const int viewWidth = FromWindowPixels(m_nViewWidth);
    const int viewHeight = FromWindowPixels(m_nViewHeight);
    TeLabel1->move(int((viewWidth - TeLabel1->width()) * 0.5),
                   int((viewHeight - TeLabel1->height()) * 0.5));
    TeProgressBar1->setGeometry(TeProgressBar1->x(), TeLabel1->y() + 32, viewWidth,
                                TeProgressBar1->height());

    if (repaintWindow)
        RepaintWindow();
}

void TImgForm::UpdateSourceRect() {
    const int h = ScrollBar_Hor->Position();
    const int v = ScrollBar_Vert->Position();
    m_rcSource.left = int(h / m_dZoom + 0.5);
    m_rcSource.top = int(v / m_dZoom + 0.5);
    m_rcSource.right = int((h + m_nDispWidth) / m_dZoom + 0.5);
    m_rcSource.bottom = int((v + m_nDispHeight) / m_dZoom + 0.5);
}

void TImgForm::PlaceScrollBars() {
    const int t = TScrollBar::kThickness;
    const bool hor = !ScrollBar_Hor->isHidden();
    const bool vert = !ScrollBar_Vert->isHidden();
    ScrollBar_Hor->setGeometry(0, height() - t, width() - (vert ? t : 0), t);
    ScrollBar_Vert->setGeometry(width() - t, 0, t, height() - (hor ? t : 0));
}

void TImgForm::PaintImage() {
    DrawPicture();
    ShowCanvas();
}

void TImgForm::DrawPicture() {
    if (!m_bPaintEnabled)
        return;
    rastra::GDIImage* picture = m_bShowBuffer ? m_pBuffer : m_pImage;
    CanvasContext target(m_canvas);
    picture->DrawRegion(&target, 0, 0, m_rcSource.left, m_rcSource.top, m_rcSource.right,
                        m_rcSource.bottom, m_nDispWidth, m_nDispHeight, rastra::SRCCOPY);
    // Anything drawn over the picture lies inside the drawn area, which is now covered.
    m_bDrawnOver = false;
}

void TImgForm::ShowCanvas() {
    m_bCanvasAsked = true;
    update();
}

void TImgForm::ShowDrawnOver() {
    m_bDrawnOver = true;
    ShowCanvas();
}

void TImgForm::AllocateCanvas() {
    m_canvas = QImage(WindowPixelSize(), QImage::Format_RGB32);
    // Text drawn over the picture (the live preview's mark) keeps its size on the
    // screen: the canvas has as many dots per inch more as it has pixels.
    const qreal ratio = PixelRatio();
    const QImage plain(1, 1, QImage::Format_RGB32);
    m_canvas.setDotsPerMeterX(int(plain.dotsPerMeterX() * ratio + 0.5));
    m_canvas.setDotsPerMeterY(int(plain.dotsPerMeterY() * ratio + 0.5));
    EraseCanvas();
}

void TImgForm::EraseCanvas() {
    m_canvas.fill(palette().color(QPalette::Button));
    m_bDrawnOver = false;
}

void TImgForm::RepaintWindow() {
    EraseCanvas();
    PaintImage();
}

void TImgForm::paintEvent(QPaintEvent* event) {
    const bool asked = m_bCanvasAsked;
    m_bCanvasAsked = false;
    if (!asked) {
        // The window was uncovered or the system wants it drawn again: the picture is
        // drawn anew, which takes away the live preview's square and mark. Where they
        // still show outside this repaint's region, a repaint of the whole window
        // follows.
        const bool drawnOver = m_bDrawnOver;
        DrawPicture();
        if (drawnOver && !QRegion(rect()).subtracted(event->region()).isEmpty())
            ShowCanvas();
    }
    // The canvas holds device pixels: drawn at the device pixel ratio, each of its
    // pixels lands on one pixel of the screen.
    QPainter painter(this);
    const qreal ratio = PixelRatio();
    if (ratio == 1.0) {
        painter.drawImage(0, 0, m_canvas);
    } else {
        QImage view = m_canvas;
        view.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(0, 0), view);
    }
}

void TImgForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AllocateCanvas();
    PlaceScrollBars();
    OnImgFormResize();
    ShowCanvas();
}

void TImgForm::OnImgFormResize() {
    if (!MainForm || !MainForm->m_bImageLoaded)
        return;
    MainForm->SyncScroll(this, ScrollBar_Hor->Position(), ScrollBar_Vert->Position());
    Relayout(false);
}

bool TImgForm::IsActiveForm() const {
    return MainForm && MainForm->ActiveImgForm() == this;
}

void TImgForm::ScrollBar_HorChange() {
    if (IsActiveForm())
        MainForm->SyncScroll(this, ScrollBar_Hor->Position(), ScrollBar_Vert->Position());
    UpdateSourceRect();
    PaintImage();
}

void TImgForm::ScrollBar_VertChange() {
    if (IsActiveForm())
        MainForm->SyncScroll(this, ScrollBar_Hor->Position(), ScrollBar_Vert->Position());
    UpdateSourceRect();
    PaintImage();
}

qreal TImgForm::PixelRatio() const {
    return devicePixelRatioF();
}

int TImgForm::ToWindowPixels(int logical) const {
    // Rounded up: a scroll bar covers every device pixel it touches.
    return int(std::ceil(logical * PixelRatio() - 1e-9));
}

int TImgForm::FromWindowPixels(int windowPixels) const {
    return int(windowPixels / PixelRatio());
}

QPoint TImgForm::WindowPixels(QPointF point) const {
    return QPoint(int(std::floor(point.x() * PixelRatio())),
                  int(std::floor(point.y() * PixelRatio())));
}

QSize TImgForm::WindowPixelSize() const {
    const qreal ratio = PixelRatio();
    return QSize(int(std::ceil(width() * ratio - 1e-9)), int(std::ceil(height() * ratio - 1e-9)));
}

void TImgForm::ImageToWindow(int& x, int& y) const {
    x = int(x * m_dZoom - ScrollBar_Hor->Position() + 0.5);
    y = int(y * m_dZoom - ScrollBar_Vert->Position() + 0.5);
}

namespace {

int Gcd(int p, int q) {
    while (p != 0 && q != 0) {
        if (p < q)
            q = q % p;
        else
            p = p % q;
    }
    return p + q;
}

} // namespace

void TImgForm::WindowToImage(int& x, int& y) const {
    x += ScrollBar_Hor->Position();
    y += ScrollBar_Vert->Position();
    // a window pixels cover a whole number of picture pixels; snapping to a multiple
    // of a lands the point on the start of a picture pixel.
    const int p = int(m_dZoom * 100 + 0.5);
    const int a = p / Gcd(100, p);
    if (x % a != 0)
        x -= x % a;
    if (y % a != 0)
        y -= y % a;
    x = int(x / m_dZoom + 0.5);
    y = int(y / m_dZoom + 0.5);
}
