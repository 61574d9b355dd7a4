#include "ui/skins/about_box.h"

#include "ui/skins/caption_room.h"
#include "ui/skins/click_label.h"
#include "ui/skins/help_commands.h"
#include "ui/skins/product_info.h"
#include "ui/skins/product_picture.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

namespace {

// The box as designed; a skin or a desktop font whose captions need more room widens
// the panel or deepens its rows, never less.
constexpr QSize kClientSize(325, 212);
constexpr QRect kPanel(8, 8, 309, 161);
constexpr QRect kPicture(10, 10, 100, 81);
constexpr QRect kName(118, 18, 181, 30);
constexpr QRect kVersion(118, 54, 181, 26);
constexpr QRect kComments(10, 104, 289, 20);
constexpr QRect kHomepage(10, 128, 289, 20);
constexpr QSize kButton(75, 25);
constexpr int kButtonTop = 178;

QFont PixelFont(const QFont& base, int pixels, bool bold) {
    QFont font = base;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setSizeGripEnabled(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(ProductPicture()));
    Image1->setGeometry(kPicture.left(), kPicture.top(), kProductPictureWidth,
                        kProductPictureHeight);

    // Name and version share the space right of the picture.
    ProductName = new QLabel(QLatin1String(kProductName), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(PixelFont(font(), 20, true));
    ProductName->setAlignment(Qt::AlignCenter);

    Version = new QLabel(QLatin1String(kVersionText), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setFont(PixelFont(font(), 17, false));
    Version->setAlignment(Qt::AlignCenter);

    Comments = new TClickLabel(QLatin1String(kSupportAddress), Panel1);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setAlignment(Qt::AlignCenter);

    Label1 = new TClickLabel(QLatin1String("Homepage: ") + QLatin1String(kWebSiteUrl), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);

    FitToCaptions();

    connect(Comments, &TClickLabel::Clicked, this, &TAboutBox::CommentsClick);
    connect(Label1, &TClickLabel::Clicked, this, &TAboutBox::Label1Click);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
}

void TAboutBox::Place(int linksWidth, int linkHeight, int namesWidth, QSize button) {
    // The margins and gaps of the designed box stay as they are.
    const int side = kPanel.width() - (kName.left() + kName.width());
    const int panelWidth = std::max(
        {kPanel.width(), 2 * kComments.left() + linksWidth, kName.left() + namesWidth + side});
    const int linkWidth = panelWidth - 2 * kComments.left();
    const int linkGap = kHomepage.top() - (kComments.top() + kComments.height());
    Comments->setGeometry(kComments.left(), kComments.top(), linkWidth, linkHeight);
    Label1->setGeometry(kComments.left(), kComments.top() + linkHeight + linkGap, linkWidth,
                        linkHeight);
    const int panelBelow = kPanel.height() - (kHomepage.top() + kHomepage.height());
    Panel1->setGeometry(kPanel.left(), kPanel.top(), panelWidth,
                        Label1->y() + linkHeight + panelBelow);
    // Name and version share the space right of the picture.
    const int nameWidth = panelWidth - kName.left() - side;
    ProductName->setGeometry(kName.left(), kName.top(), nameWidth, kName.height());
    Version->setGeometry(kVersion.left(), kVersion.top(), nameWidth, kVersion.height());

    const int buttonTop =
        Panel1->geometry().bottom() + 1 + (kButtonTop - (kPanel.top() + kPanel.height()));
    const int below = kClientSize.height() - (kButtonTop + kButton.height());
    const QSize client(panelWidth + 2 * kPanel.left(), buttonTop + button.height() + below);
    OKButton->setGeometry((client.width() - button.width()) / 2, buttonTop, button.width(),
                          button.height());
    setFixedSize(client);
}

void TAboutBox::FitToCaptions() {
    // Measured at the designed sizes, then placed with what the captions lack added.
    Place(kComments.width(), kComments.height(), kName.width(), kButton);
    const QSize comments = CaptionRoom(Comments);
    const QSize homepage = CaptionRoom(Label1);
    const int names = std::max(CaptionRoom(ProductName).width(), CaptionRoom(Version).width());
    Place(std::max(comments.width(), homepage.width()),
          std::max(comments.height(), homepage.height()), names, CaptionRoom(OKButton));
}

void TAboutBox::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        FitToCaptions();
}

void TAboutBox::CommentsClick() {
    OpenSupportMail();
}

void TAboutBox::Label1Click() {
    OpenWebSite();
}

void TAboutBox::OKButtonClick() {
    accept();
}

void TAboutBox::showEvent(QShowEvent* event) {
    FitToCaptions();
    // Centred on the main window at every showing, not only the first one.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QDialog::showEvent(event);
}
