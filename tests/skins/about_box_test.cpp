// The about box: its texts, fonts, picture and frame, its two links and its OK
// button, and where it appears.
#include "ui/skins/about_box.h"

#include "shell_capture.h"
#include "ui/skins/click_label.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AboutBox, ShowsTheProductTexts) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    struct Text {
        QLabel* label;
        const char* text;
        int pixelSize; // 0: not specified
    };
    const Text texts[] = {
        {box.ProductName, "Quellmark", 20},
        {box.Version, "Version 1.1", 17},
        {box.Comments, "support@quellmark.example.org", 0},
        {box.Label1, "Homepage: https://quellmark.example.org/", 0},
    };
    for (const Text& t : texts) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(t.label->text(), QLatin1String(t.text));
        EXPECT_TRUE(t.label->isVisibleTo(&box));
        if (t.pixelSize) {
            EXPECT_EQ(t.label->font().pixelSize(), t.pixelSize);
            EXPECT_TRUE(t.label->alignment() & Qt::AlignHCenter);
        } else {
            EXPECT_EQ(t.label->cursor().shape(), Qt::PointingHandCursor);
        }
    }
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.OKButton->isDefault());
    ASSERT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_EQ(box.Image1->pixmap().size(), QSize(100, 81));
    EXPECT_EQ(box.Panel1->frameShadow(), QFrame::Raised);
    EXPECT_EQ(box.Image1->parentWidget(), box.Panel1);
}

TEST(AboutBox, FixedSizeDialogWithCloseButtonOnly) {
    TAboutBox box;
    EXPECT_EQ(box.size(), QSize(325, 212));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    const Qt::WindowFlags flags = box.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
}

TEST(AboutBox, LinksOpenMailAndHomePage) {
    TAboutBox box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    struct Link {
        TClickLabel* label;
        const char* url;
    };
    for (const Link& link : {Link{box.Comments, "mailto:support@quellmark.example.org"},
                             Link{box.Label1, "https://quellmark.example.org/"}}) {
        SCOPED_TRACE(link.url);
        ShellCapture shell;
        QTest::mouseClick(link.label, Qt::RightButton);
        EXPECT_TRUE(shell.opened.isEmpty());
        QTest::mouseClick(link.label, Qt::LeftButton);
        ASSERT_EQ(shell.opened.size(), 1);
        EXPECT_EQ(shell.opened.front().toString(), QLatin1String(link.url));
    }
}

TEST(AboutBox, OkClosesWithAcceptedAndTheBoxIsReused) {
    QWidget owner;
    owner.setGeometry(200, 150, 889, 507);
    owner.show();
    TAboutBox box(&owner);
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        box.open();
        ASSERT_TRUE(box.isVisible());
        EXPECT_LE((box.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(),
                  2);
        QTest::mouseClick(box.OKButton, Qt::LeftButton);
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), QDialog::Accepted);
        owner.move(owner.pos() + QPoint(40, 30)); // the next showing follows the owner
        box.setResult(QDialog::Rejected);
    }
}

} // namespace
