#pragma once
// The main window: the frame holding the source and result image windows, the menu
// bar and tool bar, the bottom panel with the repair sliders, "Process", "Default"
// and "Advanced". It owns the repair engine and the EXIF block of the opened file,
// runs the repair, the live preview and the file commands.

#include "engine/file_coefficients.h"
#include "engine/jpeg_fixer.h"
#include "imagefiles/byte_buffer.h"
#include "imagefiles/picture_metadata.h"
#include "ui/message_box.h"
#include "ui/pic_dialog.h"

#include <QMainWindow>
#include <QString>
#include <vector>

namespace rastra {
class GDIImage;
}
class QAction;
class QCheckBox;
class QLabel;
class QMdiArea;
class QMenuBar;
class QPushButton;
class QTimer;
class QToolButton;
class TImgForm;
class TRecentFiles;
class TSkinMenu;
class TTrackBar;
class TeThemeEngine;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Puts an image window into the frame's client area (start-up creates two).
    void AddImgForm(TImgForm* form);
    // The image window whose frame is the active (or last active) child window.
    TImgForm* ActiveImgForm() const;

    // Commands (menu items and tool bar buttons share these actions).
    void AcOpenExecute();
    void AcSaveExecute();
    void AcResizeExecute();
    void AcExitExecute();
    void Cascade2Execute();
    void TileHorExecute();
    void TileVerExecute();
    void ZoomInExecute();
    void ZoomOutExecute();
    void FitExecute();
    // "Fit to window": both windows at the largest zoom that shows the whole picture.
    void FitToWindowExecute();
    // Zooms both windows by `steps` zoom steps (+0.2 each, negative to zoom out),
    // keeping the picture point under `point` (in form's pixels) where it is.
    void ZoomAround(TImgForm* form, int steps, QPoint point);
    void AcMedianExecute();

    // "Faithful to the file" and "Suggest settings" (main_form_faithful.cpp): the item
    // makes Process, the preview and so the saves follow the repair with the faithful step;
    // it is off at a first start and remembered. The command sets the sliders to the
    // positions the file's tables suggest and repairs.
    void AddFaithfulCommands(QMenu* menu);
    bool FaithfulOn() const;
    void AcFaithfulToggled(bool on);
    void AcSuggestExecute();
    // The faithful step over the preview's rectangle of the result window's buffer.
    void MakePreviewFaithful(int x0, int y0, int x1, int y1);
    void AcAboutExecute();
    void HelpExecute();
    void AcTutorialExecute();
    void AcWebSiteExecute();
    void SpeedButton8Click();

    // Bottom panel.
    void FormCreate();
    void FilterClick();
    void DefaultClick();
    void AdvancedModeCheckClick();
    void SetDefaultSliders();
    void CoupleSliders();
    void ApplyModeLayout(bool advanced);
    // Widens the window's minimum to the bottom panel's row of controls (the advanced
    // row is wider than the simple one), never below the designed 600 pixels.
    void KeepPanelReachable();

    // Opens a JPEG file into both windows and repairs it, as "Open" does after its
    // dialog; used too for a file named on the command line or dropped on the window.
    void OpenFile(const QString& fileName);
    void SaveImage(const rastra::GDIImage& picture);
    // After a successful open: the caption names the photo and its size, the photo
    // heads the recent files, and the open dialog starts in its folder next time.
    void NoteOpened(const QString& fileName);
    // After a file was written: the save dialog starts in its folder after later opens.
    void NoteSaved(const QString& fileName);
    void SyncScroll(TImgForm* form, int horizontal, int vertical);

    // Live preview.
    void StartPreview();
    void DrawPreview();
    void ShowPlainResult();
    void SliderMouseDown();
    void SliderMouseUp();
    void PreviewTimerTimer();
    void OffTimerTimer();
    void TB_RngQuantChange() { CoupleSliders(); }
    void TB_DeRngQuantChange();
    void TB_StretchContrastChange();
    void TB_NoiseAdditionChange();

    // The engine's progress callback; handle is the result window's progress bar.
    static void ProgressStep(void* handle, int step);

    JPEG::DJpegFixer m_Fixer;
    // The coefficients of the picture in the windows, for the faithful step.
    JPEG::FileCoefficients m_Coefficients;
    QAction* AcFaithful = nullptr;
    QAction* AcSuggest = nullptr;
    rastra::ByteBuffer m_vExif;
    // The opened file's colour profile and other blocks; saves carry the profile.
    rastra::PictureMetadata m_SourceMetadata;
    bool m_bBusy = false;
    bool m_bImageLoaded = false;
    bool m_bAutoTile = false;
    bool m_bPreviewPending = false;

    QMdiArea* MdiArea;
    QWidget* TePanel1;
    QWidget* TePanel2;
    QMenuBar* TeMenuBar1;
    TTrackBar* TB_RngQuant;
    TTrackBar* TB_DeRngQuant;
    TTrackBar* TB_StretchContrast;
    TTrackBar* TB_NoiseAddition;
    QLabel* TeLabel1;
    QLabel* TeLabel2;
    QLabel* TeLabel3;
    QLabel* TeLabel4;
    QPushButton* Filter;
    QPushButton* Default;
    QCheckBox* AdvancedModeCheck;
    QTimer* PreviewTimer;
    QTimer* OffTimer;
    TPicDialog OpenPicDlg;
    TPicDialog SavePicDlg;
    TMessageBox TeMessage1;
    TeThemeEngine* TeThemeEngine1;
    TSkinMenu* TePopupMenu1;

    QAction* AcOpen;
    QAction* AcSave;
    QAction* AcResize;
    QAction* AcExit;
    QAction* Cascade2;
    QAction* TileHor;
    QAction* TileVer;
    QAction* ZoomIn;
    QAction* ZoomOut;
    QAction* Fit;
    QAction* AcFitToWindow;
    QAction* AcMedian;
    QAction* AcAbout;
    QAction* Help;
    QAction* AcTutorial;
    QAction* AcWebSite;
    // The tool bar's nine buttons from left to right; the last is "Change skin".
    std::vector<QToolButton*> m_vToolButtons;
    // "Open &Recent" in the File menu.
    TRecentFiles* m_pRecentFiles;
    // The folder of the last save (this run or remembered); empty before any.
    QString m_sSaveFolder;

protected:
    // Steps 7 to 11 of Process: the engine's run over the whole picture into the
    // result window. Virtual so that a test can make a run fail part-way.
    virtual void ProcessPicture();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class TileDirection { kVertical, kHorizontal };

    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateBottomPanel();
    void ApplyPanelFont();
    void MainFormResize();
    void ClearImgFormFocus();
    void Tile(TileDirection direction);
    void Cascade();
    void FinishProcess();
    void SetEngineParameters();
    bool PreviewFits(int wx0, int wy0, int wx1, int wy1, int textWidth) const;

    TileDirection m_nTileDirection = TileDirection::kVertical;
};

extern TMainForm* MainForm;
