// "Process": the busy guard while events run during a repair, the state after a run
// that fails part-way, and the progress bar moving on a 12-megapixel picture.

#include "ui_fixture.h"

#include "engine/gaussian_noise.h"
#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/progress_bar.h"
#include "ui/track_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <new>
#include <set>

namespace {

// A main window whose next repair runs out of memory half-way through.
class FailingMainForm : public TMainForm {
public:
    bool m_bFailNextRun = false;

protected:
    void ProcessPicture() override {
        if (!m_bFailNextRun) {
            TMainForm::ProcessPicture();
            return;
        }
        m_bFailNextRun = false;
        throw std::bad_alloc();
    }
};

} // namespace

using ProcessTest = UiTest;

TEST_F(ProcessTest, CommandsDuringARunDoNothingAndTheRunUsesItsStartingPositions) {
    const QString file = MakeJpeg("busy.jpg", 800, 600);
    OpenThroughDialog(file);
    ASSERT_TRUE(m_messages.isEmpty());

    int dialogs = 0;
    MainForm->OpenPicDlg.m_fnChooser = [&](TPicDialog&) { return ++dialogs, false; };
    MainForm->SavePicDlg.m_fnChooser = [&](TPicDialog&) { return ++dialogs, false; };
    int busyTicks = 0;
    QTimer poke;
    poke.setInterval(0);
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (!MainForm->m_bBusy)
            return;
        ++busyTicks;
        MainForm->FilterClick();
        MainForm->DefaultClick();
        MainForm->AcOpenExecute();
        MainForm->AcSaveExecute();
        MainForm->TB_RngQuant->setFocus();
        MainForm->TB_RngQuant->SetPosition(77); // positions change, no preview starts
        EXPECT_FALSE(MainForm->PreviewTimer->isActive());
        EXPECT_FALSE(TrgImgForm->TeProgressBar1->isHidden());
        EXPECT_FALSE(TrgImgForm->m_bPaintEnabled);
    });
    poke.start();
    Randomizer::SetUniformState(1);
    MainForm->FilterClick();
    poke.stop();

    EXPECT_GT(busyTicks, 0);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(MainForm->m_bBusy);
    EXPECT_EQ(MainForm->TB_RngQuant->Position(), 77);
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *EngineResult(file, 20, 20, 0, 4)));
    EXPECT_TRUE(TrgImgForm->TeProgressBar1->isHidden());
    EXPECT_TRUE(TrgImgForm->TeLabel1->isHidden());
    EXPECT_TRUE(TrgImgForm->m_bPaintEnabled);
}

TEST_F(ProcessTest, ARunThatFailsPartWayLeavesTheProgramReady) {
    TearDown();
    FailingMainForm* form = nullptr;
    SetUpWith([&form] { return form = new FailingMainForm; });
    OpenThroughDialog(MakeJpeg("fail.jpg", 120, 90));
    ASSERT_TRUE(m_messages.isEmpty());

    form->m_bFailNextRun = true;
    // Through the event loop, as a click would arrive, so the exception reaches it.
    QTimer::singleShot(0, form, [form] { form->FilterClick(); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_messages.isEmpty(); }, 2000));
    EXPECT_EQ(m_messages, QStringList{"Out of memory."});
    EXPECT_FALSE(form->m_bBusy);
    EXPECT_TRUE(TrgImgForm->TeProgressBar1->isHidden());
    EXPECT_TRUE(TrgImgForm->TeLabel1->isHidden());
    EXPECT_TRUE(TrgImgForm->m_bPaintEnabled);

    // The next run goes through.
    m_messages.clear();
    Randomizer::SetUniformState(1);
    form->FilterClick();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *EngineResult(Path("fail.jpg"), 20, 20, 0, 4)));
}

TEST_F(ProcessTest, ProgressMovesAndEventsRunOnATwelveMegapixelPicture) {
    OpenThroughDialog(MakeJpeg("large.jpg", 4000, 3000, nullptr, 50));
    ASSERT_TRUE(m_messages.isEmpty());
    ASSERT_EQ(TrgImgForm->m_pImage->m_nWidth, 4000);

    std::set<int> positionsSeen;
    int ticks = 0;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (MainForm->m_bBusy) {
            ++ticks;
            positionsSeen.insert(TrgImgForm->TeProgressBar1->Position());
        }
    });
    watcher.start();
    const int roundsBefore = TrgImgForm->TeProgressBar1->EventRounds();
    MainForm->FilterClick();
    watcher.stop();

    // The bar passes every percent, and the GUI handled events at each of them.
    EXPECT_GE(TrgImgForm->TeProgressBar1->EventRounds() - roundsBefore, 99);
    EXPECT_GE(ticks, 99);
    EXPECT_GE(positionsSeen.size(), 99u);
    EXPECT_FALSE(MainForm->m_bBusy);
}
