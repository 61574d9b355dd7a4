#include "skin_showcase.h"

#include "ui/skins/about_box.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

QImage Photo() {
    QImage photo(700, 500, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor(70, 120, 200));
    sky.setColorAt(0.6, QColor(240, 200, 150));
    sky.setColorAt(1, QColor(60, 110, 50));
    painter.fillRect(photo.rect(), sky);
    painter.setBrush(QColor(255, 230, 140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(480, 150), 60, 60);
    return photo;
}

QSlider* Slider(int value, bool ticks) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(value);
    slider->setFixedWidth(125);
    slider->setTickInterval(5);
    slider->setTickPosition(ticks ? QSlider::TicksBelow : QSlider::NoTicks);
    return slider;
}

QWidget* ImageWindow(const QString& title, bool busy) {
    auto* scroll = new QScrollArea;
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(Photo()));
    scroll->setWidget(picture);
    scroll->setWindowTitle(title);
    if (busy) {
        auto* label = new QLabel(QStringLiteral("Processing"), scroll->viewport());
        label->setGeometry(120, 90, 160, 24);
        auto* bar = new QProgressBar(scroll->viewport());
        bar->setGeometry(10, 122, 390, 22);
        bar->setValue(62);
    }
    return scroll;
}

std::unique_ptr<QMainWindow> MainWindow() {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Quellmark"));
    const char* menus[] = {"&File", "&Window", "&View", "More &tools", "?"};
    for (const char* title : menus)
        window->menuBar()->addMenu(QString::fromLatin1(title));

    auto* tools = window->addToolBar(QStringLiteral("Tools"));
    tools->setIconSize(QSize(32, 32));
    const QStyle::StandardPixmap glyphs[] = {QStyle::SP_DialogOpenButton,
                                             QStyle::SP_DialogSaveButton,
                                             QStyle::SP_TitleBarNormalButton,
                                             QStyle::SP_ToolBarHorizontalExtensionButton,
                                             QStyle::SP_ToolBarVerticalExtensionButton,
                                             QStyle::SP_ArrowUp,
                                             QStyle::SP_ArrowDown,
                                             QStyle::SP_DesktopIcon,
                                             QStyle::SP_DirHomeIcon};
    for (int i = 0; i < 9; ++i) {
        if (i == 2 || i == 5 || i == 8)
            tools->addSeparator();
        QAction* action = tools->addAction(window->style()->standardIcon(glyphs[i]), QString());
        action->setCheckable(i == 3);
        action->setChecked(i == 3);
    }

    auto* mdi = new QMdiArea;
    for (bool busy : {false, true}) {
        QMdiSubWindow* sub = mdi->addSubWindow(
            ImageWindow(busy ? QStringLiteral("Result ") : QStringLiteral("Source Image "), busy));
        sub->setGeometry(busy ? 440 : 0, 0, 440, 360);
    }

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("TePanel1"));
    auto* row = new QHBoxLayout(panel);
    auto* advanced = new QCheckBox(QStringLiteral("Advanced"));
    advanced->setChecked(true);
    row->addWidget(advanced);
    const char* captions[] = {"Blotchy look removal", "Artifacts removal", "Contrast increase",
                              "Crispness"};
    const int values[] = {20, 20, 0, 4};
    for (int i = 0; i < 4; ++i) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromLatin1(captions[i])));
        column->addWidget(Slider(values[i], i == 0));
        row->addLayout(column);
    }
    auto* process = new QPushButton(QStringLiteral("Process"));
    process->setDefault(true);
    row->addWidget(process);
    row->addWidget(new QPushButton(QStringLiteral("Default")));
    row->addStretch();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mdi, 1);
    layout->addWidget(panel);
    window->setCentralWidget(central);
    window->resize(905, 600);
    mdi->subWindowList().front()->setFocus();
    return window;
}

std::unique_ptr<QDialog> ToolDialog() {
    auto dialog = std::make_unique<QDialog>();
    dialog->setWindowTitle(QStringLiteral("Median noise reduction"));
    auto* layout = new QVBoxLayout(dialog.get());
    auto* shape = new QGroupBox(QStringLiteral("Shape"));
    auto* shapes = new QHBoxLayout(shape);
    auto* square = new QRadioButton(QStringLiteral("Square"));
    square->setChecked(true);
    shapes->addWidget(square);
    shapes->addWidget(new QRadioButton(QStringLiteral("Circle")));
    auto* off = new QRadioButton(QStringLiteral("Cross"));
    off->setEnabled(false);
    shapes->addWidget(off);
    layout->addWidget(shape);
    auto* list = new QListWidget;
    list->addItems({QStringLiteral("Nearest neighbour"), QStringLiteral("Bilinear"),
                    QStringLiteral("Bicubic")});
    list->setCurrentRow(1);
    list->setFixedHeight(70);
    layout->addWidget(list);
    auto* edits = new QHBoxLayout;
    auto* spin = new QSpinBox;
    spin->setValue(3);
    edits->addWidget(spin);
    edits->addWidget(new QLineEdit(QStringLiteral("1024")));
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("pixels"), QStringLiteral("percent")});
    edits->addWidget(combo);
    layout->addLayout(edits);
    auto* keep = new QCheckBox(QStringLiteral("Keep EXIF"));
    keep->setChecked(true);
    layout->addWidget(keep);
    auto* unchecked = new QCheckBox(QStringLiteral("Preview"));
    layout->addWidget(unchecked);
    auto* bar = new QProgressBar;
    bar->setValue(35);
    layout->addWidget(bar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setEnabled(false);
    layout->addWidget(buttons);
    dialog->resize(330, 360);
    return dialog;
}

QImage Grab(QWidget& widget) {
    widget.ensurePolished();
    widget.adjustSize();
    return widget.grab().toImage();
}

} // namespace

QImage RenderSkinShowcase() {
    std::unique_ptr<QMainWindow> window = MainWindow();
    window->show();
    QApplication::processEvents();
    const QImage main = window->grab().toImage();

    std::unique_ptr<QDialog> dialog = ToolDialog();
    dialog->show();
    QApplication::processEvents();
    const QImage tool = dialog->grab().toImage();

    QMenu menu;
    for (const char* caption : {"Default", "Alien", "Cell Shaded", "No skin"}) {
        QAction* item = menu.addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        item->setChecked(caption[0] == 'A');
    }
    menu.addSeparator();
    menu.addAction(QStringLiteral("E&xit"))->setEnabled(false);
    menu.setActiveAction(menu.actions().front());
    const QImage popup = Grab(menu);

    QMessageBox message(QMessageBox::NoIcon, QStringLiteral("Quellmark"),
                        QStringLiteral("No image is loaded."), QMessageBox::Ok);
    const QImage box = Grab(message);

    TAboutBox about;
    const QImage aboutImage = Grab(about);

    const int right = std::max({tool.width(), popup.width() + box.width() + 8, aboutImage.width()});
    QImage sheet(
        main.width() + right + 24,
        std::max(main.height(), tool.height() + popup.height() + aboutImage.height() + 32) + 16,
        QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    painter.drawImage(8, 8, main);
    const int x = main.width() + 16;
    painter.drawImage(x, 8, tool);
    painter.drawImage(x, tool.height() + 16, popup);
    painter.drawImage(x + popup.width() + 8, tool.height() + 16, box);
    painter.drawImage(x, tool.height() + popup.height() + 24, aboutImage);
    return sheet;
}
