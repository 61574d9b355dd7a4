#include "ui/main_form.h"

#include "ui/image_form.h"
#include "ui/mdi_client.h"
#include "ui/recent_files.h"
#include "ui/settings_store.h"
#include "ui/skins/about_box.h"
#include "ui/skins/help_commands.h"
#include "ui/skins/skin_menu.h"
#include "ui/skins/theme_engine.h"
#include "ui/startup.h"
#include "ui/toolbar_glyphs.h"
#include "ui/track_bar.h"
#include "ui/zoom_pan.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

TMainForm* MainForm = nullptr;

namespace {

// The smallest client area the window can be given, and the room it keeps right of
// the bottom panel's last control.
constexpr int kMinimumWidth = 600;
constexpr int kMinimumHeight = 203;
constexpr int kPanelRightMargin = 8;

const char* const kOpenFilter = "JPEG Image File (*.jpg, *.jpeg)|*.jpg;*.jpeg";
const char* const kSaveFilter = "Bitmaps (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg|PNG (*.png)|*.png";

bool IsJpegName(const QString& name) {
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == "jpg" || suffix == "jpeg";
}

// The one local JPEG file a drag carries, or an empty name.
QString DroppedJpeg(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile() || !IsJpegName(url.toLocalFile()))
        return {};
    return url.toLocalFile();
}

} // namespace

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), OpenPicDlg(TPicDialog::kOpen, kOpenFilter),
      SavePicDlg(TPicDialog::kSave, kSaveFilter) {
    MainForm = this;
    setWindowTitle("Quellmark");
    setAcceptDrops(true);

    CreateActions();
    CreateMenus();

    // Client area, top to bottom: the tool bar panel, the frame's child windows and
    // the bottom panel, the way the designer's top and bottom alignment stacks them.
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CreateToolBar();
    column->addWidget(TePanel2);
    MdiArea = new TMdiClient(client);
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(MdiArea, 1);
    MdiArea->viewport()->installEventFilter(this);
    CreateBottomPanel();
    column->addWidget(TePanel1);
    setCentralWidget(client);

    PreviewTimer = new QTimer(this);
    PreviewTimer->setInterval(50);
    connect(PreviewTimer, &QTimer::timeout, this, [this] { PreviewTimerTimer(); });
    OffTimer = new QTimer(this);
    OffTimer->setInterval(100);
    connect(OffTimer, &QTimer::timeout, this, [this] { OffTimerTimer(); });

    ApplyModeLayout(false);
    TeThemeEngine1 = new TeThemeEngine(this);
    TePopupMenu1 = new TSkinMenu(*TeThemeEngine1, this);
    TePopupMenu1->CustomItem24Click();

    // The menu bar is a control inside the client area, so these sizes hold the menu
    // bar, the tool bar, the frame's child windows and the bottom panel together.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(889, 507);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Sizes are in the screen's logical pixels, so the window covers the same part
        // of a screen at any scale factor; on a screen too small for it (1280 x 720 at
        // 150 %) it takes what the screen has.
        resize(size().boundedTo(screen->availableGeometry().size()).expandedTo(minimumSize()));
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormCreate();
}

TMainForm::~TMainForm() {
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::CreateActions() {
    auto make = [this](QAction*& action, const char* name, const QString& text,
                       void (TMainForm::*handler)()) {
        action = new QAction(text, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    make(AcOpen, "AcOpen", "&Open", &TMainForm::AcOpenExecute);
    AcOpen->setShortcut(QKeySequence("Ctrl+O"));
    AcOpen->setToolTip("Open image");
    make(AcSave, "AcSave", "&Save as ...", &TMainForm::AcSaveExecute);
    AcSave->setShortcut(QKeySequence("Ctrl+S"));
    AcSave->setToolTip("Save image as...");
    make(AcResize, "AcResize", "&Resize and Save as ...", &TMainForm::AcResizeExecute);
    make(AcExit, "AcExit", "E&xit", &TMainForm::AcExitExecute);
    AcExit->setShortcut(QKeySequence("Ctrl+Q"));
    make(Cascade2, "Cascade2", "&Cascade", &TMainForm::Cascade2Execute);
    Cascade2->setToolTip("Cascade");
    make(TileHor, "TileHor", "Tile &horizontally", &TMainForm::TileHorExecute);
    TileHor->setToolTip("Tile horizontally");
    make(TileVer, "TileVer", "Tile &vertically", &TMainForm::TileVerExecute);
    TileVer->setToolTip("Tile vertically");
    make(ZoomIn, "ZoomIn", "Zoom &in", &TMainForm::ZoomInExecute);
    ZoomIn->setToolTip("Zoom in");
    // Ctrl++ is Ctrl+Shift+= on many keyboards; Ctrl+= needs no Shift.
    ZoomIn->setShortcuts({QKeySequence("Ctrl++"), QKeySequence("Ctrl+=")});
    make(ZoomOut, "ZoomOut", "Zoom &out", &TMainForm::ZoomOutExecute);
    ZoomOut->setToolTip("Zoom out");
    ZoomOut->setShortcut(QKeySequence("Ctrl+-"));
    make(Fit, "Fit", "&Actual size", &TMainForm::FitExecute);
    Fit->setToolTip("Actual size");
    Fit->setShortcut(QKeySequence("Ctrl+0"));
    make(AcFitToWindow, "AcFitToWindow", "&Fit to window", &TMainForm::FitToWindowExecute);
    AcFitToWindow->setShortcut(QKeySequence("F"));
    make(AcMedian, "AcMedian", "&Median noise reduction", &TMainForm::AcMedianExecute);
    make(AcAbout, "AcAbout", "&About", &TMainForm::AcAboutExecute);
    AcAbout->setShortcut(QKeySequence(Qt::Key_F1));
    make(Help, "Help", "&Help", &TMainForm::HelpExecute);
    make(AcTutorial, "AcTutorial", "Animated &Tutorial", &TMainForm::AcTutorialExecute);
    make(AcWebSite, "AcWebSite", "&Web site", &TMainForm::AcWebSiteExecute);
}

void TMainForm::CreateMenus() {
    TeMenuBar1 = menuBar();
    QMenu* file = TeMenuBar1->addMenu("&File");
    file->addAction(AcOpen);
    file->addAction(AcSave);
    file->addAction(AcResize);
    file->addSeparator();
    m_pRecentFiles = new TRecentFiles(file->addMenu("Open &Recent"), this);
    connect(m_pRecentFiles, &TRecentFiles::Chosen, this, [this](const QString& name) {
        if (m_bBusy)
            return;
        OpenFile(name);
        // A photo that has gone says so once, then leaves the list.
        if (!QFileInfo::exists(name))
            m_pRecentFiles->Remove(name);
    });
    connect(m_pRecentFiles, &TRecentFiles::Changed, this, [this] { StoreOpenedFiles(*this); });
    file->addSeparator();
    file->addAction(AcExit);
    QMenu* window = TeMenuBar1->addMenu("&Window");
    window->addAction(Cascade2);
    window->addAction(TileHor);
    window->addAction(TileVer);
    QMenu* view = TeMenuBar1->addMenu("&View");
    view->addAction(ZoomIn);
    view->addAction(ZoomOut);
    view->addAction(Fit);
    view->addAction(AcFitToWindow);
    QMenu* tools = TeMenuBar1->addMenu("More &tools");
    tools->addAction(AcMedian);
    AddFaithfulCommands(tools);
    QMenu* help = TeMenuBar1->addMenu("?");
    help->addAction(AcAbout);
    help->addAction(Help);
    help->addSeparator();
    help->addAction(AcTutorial);
    help->addSeparator();
    help->addAction(AcWebSite);
}

void TMainForm::CreateToolBar() {
    TePanel2 = new QWidget;
    TePanel2->setObjectName("TePanel2");
    TePanel2->setFixedHeight(42);

    struct Button {
        QAction* action;
        ToolGlyph glyph;
        int left;
    };
    const Button buttons[] = {
        {AcOpen, ToolGlyph::kOpen, 1},
        {AcSave, ToolGlyph::kSave, 41},
        {Cascade2, ToolGlyph::kCascade, 83},
        {TileVer, ToolGlyph::kTileVertically, 123},
        {TileHor, ToolGlyph::kTileHorizontally, 163},
        {ZoomIn, ToolGlyph::kZoomIn, 205},
        {ZoomOut, ToolGlyph::kZoomOut, 245},
        {Fit, ToolGlyph::kActualSize, 285},
    };
    for (const Button& b : buttons) {
        auto* button = new QToolButton(TePanel2);
        b.action->setIcon(MakeToolGlyph(b.glyph));
        button->setDefaultAction(b.action);
        button->setAutoRaise(true);
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(b.left, 1, 40, 40);
        m_vToolButtons.push_back(button);
    }
    auto* skin = new QToolButton(TePanel2);
    skin->setObjectName("SpeedButton8");
    skin->setIcon(MakeToolGlyph(ToolGlyph::kChangeSkin));
    skin->setIconSize(QSize(32, 32));
    skin->setAutoRaise(true);
    skin->setToolTip("Change skin");
    skin->setFocusPolicy(Qt::NoFocus);
    skin->setGeometry(326, 1, 36, 40);
    connect(skin, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
    m_vToolButtons.push_back(skin);

    for (int left : {81, 203, 325}) {
        auto* bevel = new QFrame(TePanel2);
        bevel->setFrameShape(QFrame::VLine);
        bevel->setFrameShadow(QFrame::Sunken);
        bevel->setGeometry(left, 1, 2, 40);
    }
}

void TMainForm::ApplyPanelFont() {
    // The panel's positions were laid out for an 8-point face; a larger desktop
    // default would cut "Filter strength" short in its 80 pixels. A style sheet of
    // the panel's own, unlike setFont, outlives the skins' style sheets coming and going.
    TePanel1->setStyleSheet("* { font-size: 8pt; }");
}

void TMainForm::CreateBottomPanel() {
    TePanel1 = new QWidget;
    TePanel1->setObjectName("TePanel1");
    ApplyPanelFont();

    auto slider = [this](TTrackBar*& bar, const char* name, int width) {
        bar = new TTrackBar(TePanel1);
        bar->setObjectName(name);
        bar->resize(width, 32);
        connect(bar, &TTrackBar::MouseDown, this, [this] { SliderMouseDown(); });
        connect(bar, &TTrackBar::MouseUp, this, [this] { SliderMouseUp(); });
    };
    slider(TB_RngQuant, "TB_RngQuant", 130);
    TB_RngQuant->setSingleStep(2);
    slider(TB_DeRngQuant, "TB_DeRngQuant", 130);
    slider(TB_StretchContrast, "TB_StretchContrast", 120);
    slider(TB_NoiseAddition, "TB_NoiseAddition", 120);
    for (TTrackBar* bar : {TB_DeRngQuant, TB_StretchContrast, TB_NoiseAddition})
        bar->setTickPosition(QSlider::TicksBelow);

    auto label = [this](QLabel*& l, const char* name, const QString& text) {
        l = new QLabel(text, TePanel1);
        l->setObjectName(name);
        l->resize(110, 17);
    };
    label(TeLabel1, "TeLabel1", "Filter strength");
    label(TeLabel2, "TeLabel2", "Artifacts removal");
    label(TeLabel3, "TeLabel3", "Contrast increase");
    label(TeLabel4, "TeLabel4", "Crispness");

    Filter = new QPushButton("Process", TePanel1);
    Filter->setObjectName("Filter");
    Filter->resize(65, 24);
    connect(Filter, &QPushButton::clicked, this, [this] { FilterClick(); });
    Default = new QPushButton("Default", TePanel1);
    Default->setObjectName("Default");
    Default->resize(60, 24);
    connect(Default, &QPushButton::clicked, this, [this] { DefaultClick(); });
    AdvancedModeCheck = new QCheckBox("Advanced", TePanel1);
    AdvancedModeCheck->setObjectName("AdvancedModeCheck");
    AdvancedModeCheck->setGeometry(10, 6, 85, 22);
    connect(AdvancedModeCheck, &QCheckBox::toggled, this, [this] { AdvancedModeCheckClick(); });

    // Connected last: building the panel raises no change events.
    connect(TB_RngQuant, &QSlider::valueChanged, this, [this] { TB_RngQuantChange(); });
    connect(TB_DeRngQuant, &QSlider::valueChanged, this, [this] { TB_DeRngQuantChange(); });
    connect(TB_StretchContrast, &QSlider::valueChanged, this,
            [this] { TB_StretchContrastChange(); });
    connect(TB_NoiseAddition, &QSlider::valueChanged, this, [this] { TB_NoiseAdditionChange(); });
}

void TMainForm::KeepPanelReachable() {
    int right = 0;
    for (const QWidget* control : TePanel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isHidden())
            right = std::max(right, control->geometry().right() + 1);
    }
    setMinimumWidth(std::max(kMinimumWidth, right + kPanelRightMargin));
}

void TMainForm::AddImgForm(TImgForm* form) {
    // A child window with a small caption and no close, minimise or maximise button.
    auto* frame = new QMdiSubWindow;
    frame->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    frame->setWidget(form);
    new TZoomPan(form);
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    MdiArea->addSubWindow(frame);
    frame->installEventFilter(this);
    frame->resize(frame->sizeHint());
    frame->show();
}

TImgForm* TMainForm::ActiveImgForm() const {
    QMdiSubWindow* frame = MdiArea->currentSubWindow();
    return frame ? qobject_cast<TImgForm*>(frame->widget()) : nullptr;
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The frame's client area changes size with the main window (and with the bottom
    // panel); its resize comes after the layout, when the new size is known.
    if (watched == MdiArea->viewport() && event->type() == QEvent::Resize)
        MainFormResize();
    // The image windows live as long as the main window: their frames offer no close
    // button, and a close through the keyboard is refused too.
    if (event->type() == QEvent::Close && qobject_cast<QMdiSubWindow*>(watched)) {
        event->ignore();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::MainFormResize() {
    if (m_bAutoTile && SrcImgForm)
        Tile(m_nTileDirection);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedJpeg(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QString name = DroppedJpeg(event->mimeData());
    if (name.isEmpty())
        return;
    event->acceptProposedAction();
    if (!m_bBusy)
        OpenFile(name);
}

void TMainForm::ClearImgFormFocus() {
    for (TImgForm* form : {SrcImgForm, TrgImgForm}) {
        if (form && form->focusWidget() && form->isAncestorOf(form->focusWidget()))
            form->focusWidget()->clearFocus();
    }
}

void TMainForm::Tile(TileDirection direction) {
    ClearImgFormFocus();
    if (!SrcImgForm || !TrgImgForm)
        return;
    m_nTileDirection = direction;
    // The client area may just have changed (the bottom panel's height); lay the
    // frame out now so the tiles fill what is there.
    layout()->activate();
    centralWidget()->layout()->activate();
    MdiArea->setActiveSubWindow(SrcImgForm->SubWindow());
    const QRect area = MdiArea->viewport()->rect();
    QMdiSubWindow* first = SrcImgForm->SubWindow();
    QMdiSubWindow* second = TrgImgForm->SubWindow();
    if (direction == TileDirection::kVertical) {
        const int half = area.width() / 2;
        first->setGeometry(0, 0, half, area.height());
        second->setGeometry(half, 0, area.width() - half, area.height());
    } else {
        const int half = area.height() / 2;
        first->setGeometry(0, 0, area.width(), half);
        second->setGeometry(0, half, area.width(), area.height() - half);
    }
}

void TMainForm::TileVerExecute() {
    Tile(TileDirection::kVertical);
    m_bAutoTile = true;
}

void TMainForm::TileHorExecute() {
    Tile(TileDirection::kHorizontal);
    m_bAutoTile = true;
}

void TMainForm::Cascade2Execute() {
    ClearImgFormFocus();
    if (SrcImgForm && TrgImgForm)
        Cascade();
    m_bAutoTile = false;
}

void TMainForm::Cascade() {
    layout()->activate();
    centralWidget()->layout()->activate();
    // The result window has the focus and comes last, in front and one caption lower
    // and further right than the source window, so both captions stay in sight. Each
    // frame leaves room for several such steps across and takes three quarters of
    // the height, the way a desktop cascades its document windows.
    QMdiSubWindow* back = SrcImgForm->SubWindow();
    QMdiSubWindow* front = TrgImgForm->SubWindow();
    const QRect area = MdiArea->viewport()->rect();
    const int step = std::max(1, SrcImgForm->geometry().top());
    const int steps = std::max(1, area.height() / (3 * step));
    const QSize size(area.width() - steps * step, area.height() * 3 / 4);
    back->setGeometry(QRect(QPoint(0, 0), size));
    front->setGeometry(QRect(QPoint(step, step), size));
    MdiArea->setActiveSubWindow(front);
    front->raise();
}

void TMainForm::AcExitExecute() {
    close();
}

void TMainForm::SpeedButton8Click() {
    if (m_bBusy)
        return;
    TePopupMenu1->popup(QCursor::pos());
}

void TMainForm::AcAboutExecute() {
    if (AboutBox)
        AboutBox->exec();
}

void TMainForm::HelpExecute() {
    OpenHelp();
}

void TMainForm::AcTutorialExecute() {
    OpenTutorial();
}

void TMainForm::AcWebSiteExecute() {
    OpenWebSite();
}
