#pragma once
// An image window: shows one picture inside the main window's frame at a zoom of
// 20 % to 500 %, with its own scroll bars, a picture buffer for the live preview and
// the progress display of a repair run. The program has two: source and result.

#include <QImage>
#include <QString>
#include <QWidget>

namespace rastra {
class GDIImage;
}
class QLabel;
class QMdiSubWindow;
class TProgressBar;
class TScrollBar;

struct SourceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class TImgForm : public QWidget {
    Q_OBJECT
public:
    explicit TImgForm(QWidget* parent = nullptr);
    ~TImgForm() override;

    // The client area the window opens with.
    QSize sizeHint() const override { return {523, 486}; }

    // Copies the picture into m_pImage and m_pBuffer, lays out and repaints.
    void SetImage(const rastra::GDIImage& image);
    // Rounds to whole percent, clamps to 0.2..5.0, retitles, lays out and repaints.
    void SetZoom(double zoom);
    void ZoomBy(double delta) { SetZoom(m_dZoom + delta); }
    double Zoom() const { return m_dZoom; }

    void EnablePaint();
    void DisablePaint();
    void SetShowBuffer(bool show) { m_bShowBuffer = show; }

    // Recomputes the view, the scroll bars and the visible part of the picture and
    // draws it; with repaintWindow the whole window is drawn again afterwards.
    void Relayout(bool repaintWindow = true);
    // Draws the visible part of the picture (or of the buffer) at the top-left corner.
    void PaintImage();
    // Puts the canvas on the screen with what was drawn over the picture; the next
    // repaint the window did not ask for itself (an expose) draws the picture over it.
    void ShowDrawnOver();
    // Erases the window to its background and draws the picture again.
    void RepaintWindow();

    // A point of the widget (logical pixels, as events give them) in window pixels,
    // the unit of the layout, the scroll bars and the canvas; and the client size so.
    QPoint WindowPixels(QPointF point) const;
    QSize WindowPixelSize() const;
    // Device pixels per widget pixel (1.5 on a screen scaled by 150 %).
    qreal PixelRatio() const;
    int ToWindowPixels(int logical) const;
    int FromWindowPixels(int windowPixels) const;

    void ImageToWindow(int& x, int& y) const;
    void WindowToImage(int& x, int& y) const;

    void SetCaptionPrefix(const QString& prefix) { m_sCaptionPrefix = prefix; }
    const QString& CaptionPrefix() const { return m_sCaptionPrefix; }
    void SetCaption(const QString& caption);
    QString Caption() const { return windowTitle(); }

    // What the window shows: the picture drawn so far plus anything drawn over it
    // (ShowDrawnOver puts such drawing on the screen).
    QImage& Canvas() { return m_canvas; }
    const QImage& Canvas() const { return m_canvas; }
    // The frame the window sits in inside the main window's client area.
    QMdiSubWindow* SubWindow() const;

    double m_dZoom = 1.0;
    QString m_sCaptionPrefix;
    rastra::GDIImage* m_pImage;
    rastra::GDIImage* m_pBuffer;
    bool m_bShowBuffer = false;
    bool m_bPaintEnabled = true;
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    int m_nDispWidth = 0;
    int m_nDispHeight = 0;
    SourceRect m_rcSource;

    TScrollBar* ScrollBar_Hor;
    TScrollBar* ScrollBar_Vert;
    QLabel* TeLabel1;
    TProgressBar* TeProgressBar1;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnImgFormResize();
    void ScrollBar_HorChange();
    void ScrollBar_VertChange();
    void UpdateSourceRect();
    void PlaceScrollBars();
    void ConfigureBar(TScrollBar* bar, int content, int view);
    void AllocateCanvas();
    void EraseCanvas();
    void DrawPicture();
    void ShowCanvas();
    bool IsActiveForm() const;

    QImage m_canvas;
    // The window itself asked for the pending repaint, with the canvas as it stands.
    bool m_bCanvasAsked = false;
    // The canvas holds drawing over the picture.
    bool m_bDrawnOver = false;
};

extern TImgForm* SrcImgForm;
extern TImgForm* TrgImgForm;
