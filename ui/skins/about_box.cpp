#include "ui/skins/about_box.h"

#include "ui/skins/click_label.h"
#include "ui/skins/help_commands.h"
#include "ui/skins/product_info.h"
#include "ui/skins/product_picture.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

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
    setFixedSize(325, 212);
    setSizeGripEnabled(false);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setLineWidth(2);
    Panel1->setGeometry(8, 8, 309, 161);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(QPixmap::fromImage(ProductPicture()));
    Image1->setGeometry(10, 10, kProductPictureWidth, kProductPictureHeight);

    // Name and version share the space right of the picture.
    ProductName = new QLabel(QLatin1String(kProductName), Panel1);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setFont(PixelFont(font(), 20, true));
    ProductName->setAlignment(Qt::AlignCenter);
    ProductName->setGeometry(118, 18, 181, 30);

    Version = new QLabel(QLatin1String(kVersionText), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setFont(PixelFont(font(), 17, false));
    Version->setAlignment(Qt::AlignCenter);
    Version->setGeometry(118, 54, 181, 26);

    Comments = new TClickLabel(QLatin1String(kSupportAddress), Panel1);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setAlignment(Qt::AlignCenter);
    Comments->setGeometry(10, 104, 289, 20);

    Label1 = new TClickLabel(QLatin1String("Homepage: ") + QLatin1String(kWebSiteUrl), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(10, 128, 289, 20);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setGeometry(125, 178, 75, 25);

    connect(Comments, &TClickLabel::Clicked, this, &TAboutBox::CommentsClick);
    connect(Label1, &TClickLabel::Clicked, this, &TAboutBox::Label1Click);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);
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
    // Centred on the main window at every showing, not only the first one.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
    QDialog::showEvent(event);
}
