// The main window without a picture: start-up state, tool bar, guards and their
// messages, the slider coupling, both panel layouts, "Default" and the tiling.

#include "ui_fixture.h"

#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/skins/about_box.h"
#include "ui/skins/skin_menu.h"
#include "ui/startup.h"
#include "ui/track_bar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

struct Positions {
    int rngQuant, deRngQuant, stretchContrast, noiseAddition;
};

Positions Sliders() {
    return {MainForm->TB_RngQuant->Position(), MainForm->TB_DeRngQuant->Position(),
            MainForm->TB_StretchContrast->Position(), MainForm->TB_NoiseAddition->Position()};
}

void ExpectSliders(const Positions& expected) {
    const Positions actual = Sliders();
    EXPECT_EQ(actual.rngQuant, expected.rngQuant);
    EXPECT_EQ(actual.deRngQuant, expected.deRngQuant);
    EXPECT_EQ(actual.stretchContrast, expected.stretchContrast);
    EXPECT_EQ(actual.noiseAddition, expected.noiseAddition);
}

} // namespace

using MainFormTest = UiTest;

TEST_F(MainFormTest, StartsWithDefaultSlidersBarePrefixesAndSideBySideWindows) {
    ExpectSliders({20, 20, 0, 4});
    EXPECT_FALSE(MainForm->AdvancedModeCheck->isChecked());
    EXPECT_EQ(MainForm->windowTitle(), "Quellmark");
    EXPECT_EQ(SrcImgForm->Caption(), "Source Image ");
    EXPECT_EQ(TrgImgForm->Caption(), "Result ");
    EXPECT_TRUE(MainForm->m_bAutoTile);
    const QRect src = SrcImgForm->SubWindow()->geometry();
    const QRect trg = TrgImgForm->SubWindow()->geometry();
    EXPECT_EQ(src.left(), 0);
    EXPECT_EQ(trg.left(), src.right() + 1);
    EXPECT_EQ(src.top(), trg.top());
    // The tiles fill the frame's client area.
    const QSize area = MainForm->MdiArea->viewport()->size();
    EXPECT_EQ(trg.right() + 1, area.width());
    EXPECT_EQ(src.height(), area.height());
    EXPECT_EQ(trg.height(), area.height());
    EXPECT_FALSE(SrcImgForm->SubWindow()->close());
    EXPECT_FALSE(SrcImgForm->SubWindow()->isHidden());
    EXPECT_FALSE(MainForm->PreviewTimer->isActive());
    EXPECT_FALSE(MainForm->OffTimer->isActive());
    EXPECT_EQ(MainForm->PreviewTimer->interval(), 50);
    EXPECT_EQ(MainForm->OffTimer->interval(), 100);
}

TEST_F(MainFormTest, ClientAreaOf889By507HoldsTheMenuBarAndKeepsItsMinimum) {
    // Menu bar, tool bar, the frame's client area and the bottom panel stack up to
    // exactly the window's client area.
    EXPECT_EQ(MainForm->size(), QSize(889, 507));
    const int menuHeight = MainForm->TeMenuBar1->height();
    EXPECT_GT(menuHeight, 0);
    EXPECT_EQ(MainForm->TeMenuBar1->geometry(), QRect(0, 0, 889, menuHeight));
    EXPECT_EQ(MainForm->centralWidget()->geometry(), QRect(0, menuHeight, 889, 507 - menuHeight));
    EXPECT_EQ(MainForm->TePanel2->geometry(), QRect(0, 0, 889, 42));
    EXPECT_EQ(MainForm->MdiArea->geometry(), QRect(0, 42, 889, 507 - menuHeight - 42 - 34));
    EXPECT_EQ(MainForm->TePanel1->geometry(), QRect(0, 507 - menuHeight - 34, 889, 34));

    MainForm->resize(300, 100);
    QApplication::processEvents();
    EXPECT_EQ(MainForm->size(), QSize(600, 203));
}

TEST_F(MainFormTest, CascadeShowsBothCaptionsWithTheResultWindowInFront) {
    MainForm->Cascade2Execute();
    QApplication::processEvents();
    EXPECT_FALSE(MainForm->m_bAutoTile);
    EXPECT_EQ(MainForm->ActiveImgForm(), TrgImgForm);
    QMdiArea* area = MainForm->MdiArea;
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), TrgImgForm->SubWindow());

    const QRect client = area->viewport()->rect();
    const QRect back = SrcImgForm->SubWindow()->geometry();
    const QRect front = TrgImgForm->SubWindow()->geometry();
    for (const QRect& frame : {back, front}) {
        EXPECT_TRUE(client.contains(frame));
        EXPECT_GE(frame.width(), client.width() / 2);
        EXPECT_GE(frame.height(), client.height() / 2);
    }
    // The result window lies one caption lower and further right, over the source
    // window.
    EXPECT_EQ(back.topLeft(), QPoint(0, 0));
    EXPECT_GT(front.left(), back.left());
    EXPECT_GT(front.top(), back.top());

    // What the mouse meets: each caption belongs to its own window, and where the
    // two overlap, the result window is on top.
    auto owner = [area](QPoint p) -> TImgForm* {
        QWidget* hit = area->viewport()->childAt(p);
        for (TImgForm* form : {SrcImgForm, TrgImgForm})
            if (hit && (hit == form->SubWindow() || form->SubWindow()->isAncestorOf(hit)))
                return form;
        return nullptr;
    };
    const int backCaption = SrcImgForm->geometry().top();
    const int frontCaption = TrgImgForm->geometry().top();
    ASSERT_GT(backCaption, 2);
    EXPECT_EQ(owner(QPoint(back.center().x(), back.top() + backCaption / 2)), SrcImgForm);
    EXPECT_EQ(owner(QPoint(front.center().x(), front.top() + frontCaption / 2)), TrgImgForm);
    EXPECT_EQ(owner(back.center()), TrgImgForm);
    EXPECT_EQ(owner(QPoint(back.left() + 2, back.bottom() - 2)), SrcImgForm);
}

TEST_F(MainFormTest, ClientAreaGradientIsTheSameWhicheverPartIsRedrawn) {
    // A skin may give the frame's client area a gradient; moving an image window
    // redraws only what it uncovered, which must match the rest of the gradient.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, Qt::white);
    MainForm->MdiArea->setBackground(gradient);
    QWidget* viewport = MainForm->MdiArea->viewport();
    const QWidget::RenderFlags background(QWidget::DrawWindowBackground);
    QImage whole(viewport->size(), QImage::Format_RGB32);
    viewport->render(&whole, QPoint(), QRegion(), background);
    const QRect band(0, viewport->height() / 2, viewport->width(), 24);
    QImage part(viewport->size(), QImage::Format_RGB32);
    part.fill(Qt::red);
    viewport->render(&part, band.topLeft(), QRegion(band), background);
    ASSERT_NE(whole.pixel(5, band.top()), whole.pixel(5, 2));
    for (int y = band.top(); y <= band.bottom(); y += 4) {
        SCOPED_TRACE(y);
        EXPECT_EQ(part.pixel(5, y), whole.pixel(5, y));
    }
}

TEST_F(MainFormTest, ToolBarHasNineButtonsInOrderWithHints) {
    struct Expected {
        int left, width;
        const char* hint;
    };
    const Expected expected[] = {
        {1, 40, "Open image"},        {41, 40, "Save image as..."},   {83, 40, "Cascade"},
        {123, 40, "Tile vertically"}, {163, 40, "Tile horizontally"}, {205, 40, "Zoom in"},
        {245, 40, "Zoom out"},        {285, 40, "Actual size"},       {326, 36, "Change skin"},
    };
    ASSERT_EQ(MainForm->m_vToolButtons.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].hint);
        const QToolButton* button = MainForm->m_vToolButtons[i];
        EXPECT_EQ(button->geometry(), QRect(expected[i].left, 1, expected[i].width, 40));
        EXPECT_EQ(button->toolTip(), expected[i].hint);
        EXPECT_FALSE(button->icon().isNull());
    }
    EXPECT_EQ(MainForm->AcOpen->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(MainForm->AcSave->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(MainForm->AcAbout->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(MainFormTest, CommandsNeedingAPictureSayNoImageIsLoaded) {
    struct Case {
        const char* name;
        void (TMainForm::*command)();
    };
    const Case cases[] = {
        {"Process", &TMainForm::FilterClick},
        {"Save as", &TMainForm::AcSaveExecute},
        {"Default", &TMainForm::DefaultClick},
        {"Median noise reduction", &TMainForm::AcMedianExecute},
        {"Resize and Save as", &TMainForm::AcResizeExecute},
    };
    bool dialogShown = false;
    MainForm->SavePicDlg.m_fnChooser = [&](TPicDialog&) { return dialogShown = true; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        (MainForm->*c.command)();
        EXPECT_EQ(m_messages, QStringList{"No image is loaded."});
    }
    EXPECT_FALSE(dialogShown);
}

TEST_F(MainFormTest, ImageToolCommandsAreEnabledInTheirMenus) {
    const struct {
        QAction* TMainForm::*action;
        const char* menu;
        const char* text;
    } cases[] = {
        {&TMainForm::AcResize, "&File", "&Resize and Save as ..."},
        {&TMainForm::AcMedian, "More &tools", "&Median noise reduction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QAction* action = MainForm->*c.action;
        EXPECT_EQ(action->text(), c.text);
        EXPECT_TRUE(action->isEnabled());
        bool inMenu = false;
        for (QAction* entry : MainForm->TeMenuBar1->actions())
            if (entry->menu() && entry->text() == c.menu)
                inMenu = entry->menu()->actions().contains(action);
        EXPECT_TRUE(inMenu);
    }
}

TEST_F(MainFormTest, DefaultResetsTheSlidersBeforeItComplains) {
    MainForm->AdvancedModeCheck->setChecked(true);
    MainForm->TB_RngQuant->SetPosition(70);
    MainForm->TB_DeRngQuant->SetPosition(66);
    MainForm->TB_StretchContrast->SetPosition(55);
    MainForm->TB_NoiseAddition->SetPosition(44);
    MainForm->Default->click();
    ExpectSliders({20, 20, 0, 4});
    EXPECT_EQ(m_messages, QStringList{"No image is loaded."});
}

TEST_F(MainFormTest, SimpleModeCouplesTheOtherSlidersToFilterStrength) {
    const struct {
        int position;
        Positions expected;
    } cases[] = {
        {37, {37, 37, 0, 7}}, {0, {0, 0, 0, 0}},        {99, {99, 99, 0, 19}},
        {10, {10, 10, 0, 2}}, {100, {100, 100, 0, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        MainForm->TB_RngQuant->SetPosition(c.position);
        ExpectSliders(c.expected);
    }
    MainForm->TB_RngQuant->SetPosition(150);
    EXPECT_EQ(MainForm->TB_RngQuant->Position(), 100);
}

TEST_F(MainFormTest, AdvancedModeDecouplesAndLeavingItRecouples) {
    MainForm->TB_RngQuant->SetPosition(40);
    MainForm->AdvancedModeCheck->setChecked(true);
    ExpectSliders({40, 40, 0, 8});
    MainForm->TB_NoiseAddition->SetPosition(50);
    MainForm->TB_StretchContrast->SetPosition(30);
    MainForm->TB_DeRngQuant->SetPosition(90);
    MainForm->TB_RngQuant->SetPosition(45);
    ExpectSliders({45, 90, 30, 50});
    MainForm->AdvancedModeCheck->setChecked(false);
    ExpectSliders({45, 45, 0, 9});
}

TEST_F(MainFormTest, PanelLayoutsPlaceTheControlsAtTheirPositions) {
    struct Place {
        const char* name;
        QWidget* widget;
        int left, top;
        bool visible;
    };
    auto check = [](const std::vector<Place>& places) {
        for (const Place& p : places) {
            SCOPED_TRACE(p.name);
            EXPECT_EQ(p.widget->pos(), QPoint(p.left, p.top));
            EXPECT_EQ(!p.widget->isHidden(), p.visible);
        }
    };
    TMainForm* f = MainForm;
    EXPECT_EQ(f->TePanel1->height(), 34);
    EXPECT_EQ(f->TeLabel1->text(), "Filter strength");
    EXPECT_EQ(f->TB_RngQuant->tickPosition(), QSlider::NoTicks);
    check({{"check", f->AdvancedModeCheck, 10, 6, true},
           {"label1", f->TeLabel1, 100, 9, true},
           {"rng", f->TB_RngQuant, 180, 1, true},
           {"process", f->Filter, 310, 4, true},
           {"default", f->Default, 380, 4, true},
           {"derng", f->TB_DeRngQuant, f->TB_DeRngQuant->x(), f->TB_DeRngQuant->y(), false},
           {"noise", f->TB_NoiseAddition, f->TB_NoiseAddition->x(), f->TB_NoiseAddition->y(),
            false}});

    f->AdvancedModeCheck->setChecked(true);
    EXPECT_EQ(f->TePanel1->height(), 56);
    EXPECT_EQ(f->TeLabel1->text(), "Blotchy look removal");
    EXPECT_EQ(f->TB_RngQuant->tickPosition(), QSlider::TicksBelow);
    check({{"check", f->AdvancedModeCheck, 10, 17, true},
           {"rng", f->TB_RngQuant, 95, 21, true},
           {"label1", f->TeLabel1, 103, 4, true},
           {"derng", f->TB_DeRngQuant, 225, 21, true},
           {"label2", f->TeLabel2, 233, 4, true},
           {"stretch", f->TB_StretchContrast, 355, 21, true},
           {"label3", f->TeLabel3, 363, 4, true},
           {"noise", f->TB_NoiseAddition, 475, 21, true},
           {"label4", f->TeLabel4, 483, 4, true},
           {"process", f->Filter, 595, 14, true},
           {"default", f->Default, 663, 14, true}});
    EXPECT_EQ(f->TeLabel1->width(), 125);
}

TEST_F(MainFormTest, TogglingAdvancedRetilesOnlyWhileTiled) {
    const int tiledHeight = SrcImgForm->SubWindow()->height();
    MainForm->AdvancedModeCheck->setChecked(true);
    EXPECT_EQ(SrcImgForm->SubWindow()->height(), tiledHeight - (56 - 34));
    EXPECT_EQ(TrgImgForm->SubWindow()->height(), tiledHeight - (56 - 34));

    MainForm->Cascade2Execute();
    EXPECT_FALSE(MainForm->m_bAutoTile);
    EXPECT_EQ(MainForm->ActiveImgForm(), TrgImgForm);
    const QRect cascaded = SrcImgForm->SubWindow()->geometry();
    MainForm->AdvancedModeCheck->setChecked(false);
    EXPECT_EQ(SrcImgForm->SubWindow()->geometry(), cascaded);

    MainForm->TileHorExecute();
    EXPECT_TRUE(MainForm->m_bAutoTile);
    EXPECT_EQ(MainForm->ActiveImgForm(), SrcImgForm);
    const QRect top = SrcImgForm->SubWindow()->geometry();
    const QRect bottom = TrgImgForm->SubWindow()->geometry();
    EXPECT_EQ(top.top(), 0);
    EXPECT_EQ(bottom.top(), top.bottom() + 1);
    EXPECT_EQ(top.width(), MainForm->MdiArea->viewport()->width());

    // A resized main window keeps the last tiling direction.
    MainForm->resize(MainForm->width() + 100, MainForm->height() + 60);
    QApplication::processEvents();
    EXPECT_EQ(SrcImgForm->SubWindow()->width(), MainForm->MdiArea->viewport()->width());
    EXPECT_EQ(TrgImgForm->SubWindow()->geometry().bottom() + 1,
              MainForm->MdiArea->viewport()->height());
}

TEST_F(MainFormTest, ZoomCommandsBeforeAnOpenChangeNothing) {
    for (void (TMainForm::*command)() :
         {&TMainForm::ZoomInExecute, &TMainForm::ZoomOutExecute, &TMainForm::FitExecute})
        (MainForm->*command)();
    EXPECT_EQ(SrcImgForm->Zoom(), 1.0);
    EXPECT_EQ(TrgImgForm->Zoom(), 1.0);
    EXPECT_EQ(SrcImgForm->Caption(), "Source Image ");
    EXPECT_EQ(TrgImgForm->Caption(), "Result ");
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(MainFormTest, AnExceptionEscapingAHandlerIsShownAndTheLoopGoesOn) {
    QTimer::singleShot(0, MainForm, [] { throw std::runtime_error("the handler broke"); });
    bool later = false;
    QTimer::singleShot(5, MainForm, [&later] { later = true; });
    for (int i = 0; i < 50 && !later; ++i)
        QTest::qWait(5);
    EXPECT_EQ(m_messages, QStringList{"the handler broke"});
    EXPECT_TRUE(later);
}

TEST_F(MainFormTest, SkinButtonPopsUpTheSkinMenuUnlessBusyAndF1ShowsTheAboutBox) {
    EXPECT_TRUE(MainForm->TePopupMenu1->CustomItem24->isChecked());
    QToolButton* skinButton = MainForm->m_vToolButtons.back();
    MainForm->m_bBusy = true;
    skinButton->click();
    EXPECT_FALSE(MainForm->TePopupMenu1->isVisible());
    MainForm->m_bBusy = false;
    skinButton->click();
    EXPECT_TRUE(MainForm->TePopupMenu1->isVisible());
    MainForm->TePopupMenu1->hide();

    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        shown = AboutBox->isVisible();
        AboutBox->accept();
    });
    QTest::keyClick(MainForm, Qt::Key_F1);
    EXPECT_TRUE(shown);
}

TEST_F(MainFormTest, FilterStrengthFitsItsLabelInEverySkin) {
    TSkinMenu* menu = MainForm->TePopupMenu1;
    QLabel* label = MainForm->TeLabel1;
    for (QAction* item :
         {menu->CustomItem28, menu->CustomItem20, menu->CustomItem24, menu->CustomItem28}) {
        item->trigger();
        QApplication::processEvents();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << qPrintable(item->text());
    }
    menu->CustomItem24->trigger();
}
