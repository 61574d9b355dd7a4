// The median dialog on the result window's picture: filtering always from the snapshot
// taken when it opened, undo byte for byte, the progress bar, the message of "Close",
// and the modal run from "&Median noise reduction".

#include "modal_script.h"
#include "ui_fixture.h"

#include "imaging/image.h"
#include "tools/median_filter.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/median_dialog.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

namespace {

std::vector<unsigned char> RowBytesOf(const rastra::GDIImage& picture) {
    const std::size_t rowBytes = picture.RowBytes();
    std::vector<unsigned char> bytes(rowBytes * picture.m_nHeight);
    for (int y = 0; y < picture.m_nHeight; ++y)
        std::memcpy(bytes.data() + y * rowBytes, picture.m_ppRows[y], rowBytes);
    return bytes;
}

struct Step {
    int radius;
    unsigned char shape;
};

class MedianDialogTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        OpenThroughDialog(MakeJpeg("noisy.jpg", 48, 36));
        ASSERT_TRUE(MainForm->m_bImageLoaded);
        m_pPicture = TrgImgForm->m_pImage;
        m_vOriginal = RowBytesOf(*m_pPicture);
        dlg = MedianDlg;
    }

    // The filter applied to the given rows, as the dialog must produce it.
    std::vector<unsigned char> Filtered(const std::vector<unsigned char>& rows, Step step) const {
        std::vector<unsigned char> out(rows.size());
        EXPECT_EQ(MedianFilter(m_pPicture->m_nWidth, m_pPicture->m_nHeight, m_pPicture->RowBytes(),
                               rows.data(), out.data(), step.radius, step.shape, nullptr, nullptr),
                  0);
        return out;
    }

    QRadioButton* ButtonFor(unsigned char shape) const {
        switch (shape) {
        case msX:
            return dlg->RB_MedX;
        case msPlus:
            return dlg->RB_MedPlus;
        case msRound:
            return dlg->Radio_MedRound;
        default:
            return dlg->Radio_MedSquare;
        }
    }

    void FilterWith(Step step) {
        ButtonFor(step.shape)->click();
        dlg->TB_Rad->setValue(step.radius);
        dlg->ButtonOK->click();
    }

    rastra::GDIImage* m_pPicture = nullptr;
    std::vector<unsigned char> m_vOriginal;
    TMedianDlg* dlg = nullptr;
};

TEST_F(MedianDialogTest, StartsWithSquareRadiusThreeAndUndoDisabled) {
    EXPECT_EQ(dlg->m_nType, msSquare);
    EXPECT_TRUE(dlg->Radio_MedSquare->isChecked());
    EXPECT_EQ(dlg->TB_Rad->value(), 3);
    EXPECT_EQ(dlg->TB_Rad->minimum(), 1);
    EXPECT_EQ(dlg->TB_Rad->maximum(), 10);
    EXPECT_FALSE(dlg->ButtonUndo->isEnabled());
    EXPECT_TRUE(dlg->ProgressBar->isHidden());
    EXPECT_TRUE(dlg->m_vUndo.empty());
}

TEST_F(MedianDialogTest, FilterAlwaysStartsFromTheSnapshot) {
    const std::vector<std::vector<Step>> sequences = {
        {{5, msSquare}, {1, msSquare}},
        {{2, msX}, {3, msPlus}, {1, msRound}},
        {{4, msRound}, {4, msRound}},
    };
    for (const auto& sequence : sequences) {
        dlg->show();
        for (const Step& step : sequence) {
            SCOPED_TRACE(testing::Message()
                         << "radius " << step.radius << " shape " << int(step.shape));
            FilterWith(step);
            EXPECT_EQ(dlg->m_nType, step.shape);
            const std::vector<unsigned char> expected = Filtered(m_vOriginal, step);
            ASSERT_NE(expected, m_vOriginal) << "the filter changed nothing; no proof";
            EXPECT_TRUE(RowBytesOf(*m_pPicture) == expected);
            EXPECT_TRUE(dlg->ButtonUndo->isEnabled());
        }
        dlg->ButtonUndo->click();
        dlg->ButtonClose->click();
    }
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(MedianDialogTest, UndoRestoresTheSnapshotByteForByte) {
    dlg->show();
    FilterWith({2, msPlus});
    EXPECT_EQ(dlg->ProgressBar->maximum(), m_pPicture->m_nHeight);
    EXPECT_EQ(dlg->ProgressBar->value(), m_pPicture->m_nHeight) << "one step per row";
    EXPECT_TRUE(dlg->ProgressBar->isHidden());

    dlg->ButtonUndo->click();
    EXPECT_TRUE(RowBytesOf(*m_pPicture) == m_vOriginal);
    EXPECT_FALSE(dlg->ButtonUndo->isEnabled());

    // Filtering after an undo works as before.
    FilterWith({1, msX});
    EXPECT_TRUE(RowBytesOf(*m_pPicture) == Filtered(m_vOriginal, {1, msX}));
    EXPECT_TRUE(dlg->ButtonUndo->isEnabled());
}

TEST_F(MedianDialogTest, CloseWarnsOnlyWhileAFilteringCanBeUndone) {
    const struct {
        const char* name;
        std::vector<QPushButton * TMedianDlg::*> clicks;
        bool warned;
    } cases[] = {
        {"nothing done", {}, false},
        {"after Filter", {&TMedianDlg::ButtonOK}, true},
        {"after Filter twice", {&TMedianDlg::ButtonOK, &TMedianDlg::ButtonOK}, true},
        {"after Undo", {&TMedianDlg::ButtonOK, &TMedianDlg::ButtonUndo}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        dlg->show();
        for (auto button : c.clicks)
            (dlg->*button)->click();
        const std::vector<unsigned char> shown = RowBytesOf(*m_pPicture);
        dlg->ButtonClose->click();
        EXPECT_EQ(m_messages,
                  c.warned ? QStringList{"To undo this action click \"Process\""} : QStringList{});
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_TRUE(dlg->m_vUndo.empty() && dlg->m_vResult.empty());
        EXPECT_TRUE(RowBytesOf(*m_pPicture) == shown) << "Close keeps the picture shown";
    }
}

TEST_F(MedianDialogTest, TheMenuCommandOpensItModallyAndItsSettingsLast) {
    EXPECT_TRUE(MainForm->AcMedian->isEnabled());
    EXPECT_EQ(MainForm->AcMedian->text(), "&Median noise reduction");
    bool modal = false;
    bool leftOpen = false;
    WhenShown(
        dlg,
        [&] {
            modal = QApplication::activeModalWidget() == dlg;
            FilterWith({2, msRound});
            dlg->ButtonClose->click();
        },
        &leftOpen);
    MainForm->AcMedian->trigger();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(leftOpen);
    EXPECT_EQ(m_messages, QStringList{"To undo this action click \"Process\""});
    const std::vector<unsigned char> filtered = Filtered(m_vOriginal, {2, msRound});
    EXPECT_TRUE(RowBytesOf(*m_pPicture) == filtered);

    // The next showing snapshots the picture as it is now and keeps shape and radius.
    WhenShown(dlg, [&] {
        EXPECT_TRUE(dlg->Radio_MedRound->isChecked());
        EXPECT_EQ(dlg->TB_Rad->value(), 2);
        EXPECT_FALSE(dlg->ButtonUndo->isEnabled());
        dlg->ButtonOK->click();
        dlg->ButtonClose->click();
    });
    MainForm->AcMedian->trigger();
    EXPECT_TRUE(RowBytesOf(*m_pPicture) == Filtered(filtered, {2, msRound}));
}

TEST_F(MedianDialogTest, TheCommandWaitsWhileARepairRuns) {
    MainForm->m_bBusy = true;
    bool shown = false;
    WhenShown(dlg, [&] { shown = dlg->isVisible(); });
    MainForm->AcMedianExecute();
    MainForm->m_bBusy = false;
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(m_messages.isEmpty());
}

} // namespace

TEST_F(MedianDialogTest, EscOrCancelStopsTheFilterAndRestoresTheSnapshot) {
    // First a filtering that stays on the screen, so that a stopped one has something
    // to take back.
    dlg->show();
    FilterWith({1, msSquare});
    ASSERT_TRUE(RowBytesOf(*m_pPicture) != m_vOriginal);
    const struct {
        const char* name;
        std::function<void()> stop;
    } ways[] = {
        {"Esc", [this] { QTest::keyClick(dlg, Qt::Key_Escape); }},
        {"Cancel", [this] { dlg->ButtonOK->click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        bool sawCancel = false;
        // Runs at the first events the filter lets in, once the bar has moved.
        QTimer::singleShot(0, dlg, [&] {
            sawCancel = dlg->Filtering() && dlg->ButtonOK->text() == "Cancel" &&
                        !dlg->ButtonClose->isEnabled();
            way.stop();
        });
        dlg->TB_Rad->setValue(4);
        dlg->ButtonOK->click();
        EXPECT_TRUE(sawCancel);
        EXPECT_FALSE(dlg->Filtering());
        EXPECT_EQ(dlg->ButtonOK->text(), "Filter");
        EXPECT_TRUE(RowBytesOf(*m_pPicture) == m_vOriginal) << "the snapshot, byte for byte";
        EXPECT_FALSE(dlg->ButtonUndo->isEnabled());
        EXPECT_TRUE(dlg->isVisible()) << "a stop keeps the dialog open";
        EXPECT_TRUE(dlg->ProgressBar->isHidden());
        EXPECT_TRUE(dlg->ButtonClose->isEnabled());
    }
    // Nothing left to undo: closing shows no warning, and none was queued by the Esc.
    dlg->ButtonClose->click();
    EXPECT_TRUE(m_messages.isEmpty());
}
