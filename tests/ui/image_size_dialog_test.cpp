// The "Image Size" dialog driven through its widgets: the fields Execute shows, the
// bounds, keystroke refusal, out-of-bounds values and their message, units with and
// without typing, the resolution, "Stretch Image:" and the size caption.

#include "modal_script.h"
#include "ui_fixture.h"

#include "ui/image_size_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

class ImageSizeTest : public UiTest {
protected:
    void SetUp() override {
        // The expected texts use the point as decimal separator.
        QLocale::setDefault(QLocale::c());
        UiTest::SetUp();
        d = FormImageResize;
        d->Messages.SetSink([this](const QString& text) { m_dialogMessages << text; });
    }

    // Runs Execute for a picture of width x height with the script acting on the shown
    // dialog; the script ends the run by pressing "Ok" or "Cancel" (or leaves it open).
    bool Run(int width, int height, const std::function<void()>& script, int maxSize = 5000) {
        m_width = width;
        m_height = height;
        m_method = 99;
        m_leftOpen = false;
        WhenShown(d, script, &m_leftOpen);
        return d->Execute(m_width, m_height, maxSize, m_method);
    }

    // Types as a user does: enters the box (unless it has the focus already), selects
    // its text and types over it key by key.
    void TypeInto(QLineEdit* box, const QString& keys) {
        if (!box->hasFocus())
            box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, keys);
    }

    // Leaves the edit box for its unit box and picks a unit there.
    void PickUnit(QComboBox* unit, int index) {
        unit->setFocus();
        ASSERT_TRUE(unit->hasFocus());
        unit->setCurrentIndex(index);
    }

    QStringList FieldTexts() const {
        return {d->ePixWdt->text(), d->ePixHgt->text(), d->eDocWdt->text(), d->eDocHgt->text(),
                d->eRes->text()};
    }

    TFormImageResize* d = nullptr;
    QStringList m_dialogMessages;
    int m_width = 0;
    int m_height = 0;
    int m_method = 0;
    bool m_leftOpen = false;
};

TEST_F(ImageSizeTest, ExecuteShowsTheIncomingSizeInEveryUnitAndCancelKeepsTheMethod) {
    const struct {
        int width, height, maxSize;
        QStringList fields;
        QString caption;
    } cases[] = {
        // The arithmetic of every size and unit is the model's (its table tests); here the
        // fields and the caption show it, the size handed back clamped.
        {800, 600, 5000, {"800", "600", "11.111", "8.333", "72"}, " Pixel Dimensions: 1M"},
        {0, 9000, 5000, {"1", "5000", "0.014", "69.444", "72"}, " Pixel Dimensions: 14K"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields.join(' ').toStdString());
        QStringList shown;
        QString caption;
        const bool accepted = Run(
            c.width, c.height,
            [&] {
                shown = FieldTexts();
                caption = d->GroupBox2->title();
                d->btCancel->click();
            },
            c.maxSize);
        EXPECT_FALSE(accepted);
        EXPECT_FALSE(m_leftOpen);
        EXPECT_EQ(shown, c.fields);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(m_method, 99) << "a cancelled dialog must leave the method alone";
        EXPECT_EQ(m_width, std::clamp(c.width, 1, c.maxSize));
        EXPECT_EQ(m_height, std::clamp(c.height, 1, c.maxSize));
    }
}

TEST_F(ImageSizeTest, FiftyPercentOfTheWidthGivesFourHundredByThreeHundred) {
    QStringList shown;
    QString caption;
    const bool accepted = Run(800, 600, [&] {
        PickUnit(d->cbPixWdt, 0);
        EXPECT_EQ(d->ePixWdt->text(), "100");
        TypeInto(d->ePixWdt, "50");
        shown = FieldTexts();
        caption = d->GroupBox2->title();
        d->btOk->click();
    });
    EXPECT_TRUE(accepted);
    EXPECT_EQ(shown, (QStringList{"50", "300", "5.556", "4.167", "72"}));
    EXPECT_EQ(caption, " Pixel Dimensions: 351K, was 1M");
    EXPECT_EQ(m_width, 400);
    EXPECT_EQ(m_height, 300);
    EXPECT_EQ(m_method, 2) << "Bicubic is the method after construction";
    EXPECT_TRUE(m_dialogMessages.isEmpty());
}

TEST_F(ImageSizeTest, EnteringABoxTakesItsBoundsWithTheProportionsAsTicked) {
    // The bounds themselves are the model's table; here entering a box asks for them.
    const struct {
        int width, height;
        bool constrained;
        double widthMin, widthMax, heightMin, heightMax;
    } cases[] = {
        {100, 1000, true, 1, 500, 10, 5000},
        {100, 1000, false, 1, 5000, 1, 5000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " " << c.constrained);
        double bounds[4] = {};
        Run(c.width, c.height, [&] {
            d->chProportions->setChecked(c.constrained);
            d->eRes->setFocus();
            d->ePixWdt->setFocus();
            bounds[0] = d->m_dCurMin;
            bounds[1] = d->m_dCurMax;
            d->ePixHgt->setFocus();
            bounds[2] = d->m_dCurMin;
            bounds[3] = d->m_dCurMax;
            d->btCancel->click();
        });
        EXPECT_EQ(bounds[0], c.widthMin);
        EXPECT_EQ(bounds[1], c.widthMax);
        EXPECT_EQ(bounds[2], c.heightMin);
        EXPECT_EQ(bounds[3], c.heightMax);
    }
}

TEST_F(ImageSizeTest, KeystrokesThatMakeNoNumberAreRefused) {
    const struct {
        const char* name;
        QLineEdit* TFormImageResize::*box;
        const char* keys;
        const char* text; // what the box holds afterwards
        int width;        // the pixel width that follows
    } cases[] = {
        {"exponent", &TFormImageResize::ePixWdt, "1e3", "13", 13},
        {"capital exponent", &TFormImageResize::ePixWdt, "2E1", "21", 21},
        {"space", &TFormImageResize::ePixWdt, "5 0", "50", 50},
        {"decimal point in pixels", &TFormImageResize::ePixWdt, "4.5", "45", 45},
        {"letters", &TFormImageResize::ePixWdt, "3x1", "31", 31},
        {"exponent in inches", &TFormImageResize::eDocWdt, "2e", "2", 144},
        {"second point in inches", &TFormImageResize::eDocWdt, "1.5.", "1.5", 108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        bool valid = false;
        Run(800, 600, [&] {
            TypeInto(d->*c.box, c.keys);
            text = (d->*c.box)->text();
            valid = d->m_bValid;
            d->btOk->click();
        });
        EXPECT_EQ(text, c.text);
        EXPECT_TRUE(valid);
        EXPECT_FALSE(m_leftOpen);
        EXPECT_EQ(m_width, c.width);
        EXPECT_TRUE(m_dialogMessages.isEmpty());
    }
}

TEST_F(ImageSizeTest, PastedNumbersWithAnExponentOrBlanksAreRefused) {
    // Whole, these read as numbers (1e1 is 10); the box keeps its text all the same.
    for (const char* pasted : {"1e1", "2E0", " 3", "4 "}) {
        SCOPED_TRACE(pasted);
        QString text;
        Run(800, 600, [&] {
            d->eDocWdt->setFocus();
            d->eDocWdt->selectAll();
            d->eDocWdt->insert(pasted);
            text = d->eDocWdt->text();
            d->btOk->click();
        });
        EXPECT_EQ(text, "11.111");
        EXPECT_EQ(m_width, 800);
    }
}

TEST_F(ImageSizeTest, AMinusSignIsRefusedAndTheCaretGoesBackToIt) {
    Run(800, 600, [&] {
        TypeInto(d->ePixWdt, "12");
        d->ePixWdt->setCursorPosition(1);
        QTest::keyClicks(d->ePixWdt, "-");
        EXPECT_EQ(d->ePixWdt->text(), "12");
        EXPECT_EQ(d->ePixWdt->cursorPosition(), 1);
        EXPECT_FALSE(d->ePixWdt->hasSelectedText());

        // Emptied, the box stands for the smallest value; "-5" keeps only the 5.
        d->ePixWdt->selectAll();
        QTest::keyClick(d->ePixWdt, Qt::Key_Backspace);
        EXPECT_FALSE(d->m_bValid);
        EXPECT_EQ(d->m_nNewWidth, 1);
        QTest::keyClicks(d->ePixWdt, "-5");
        EXPECT_EQ(d->ePixWdt->text(), "5");
        EXPECT_TRUE(d->m_bValid);
        d->btOk->click();
    });
    EXPECT_EQ(m_width, 5);
    EXPECT_EQ(m_height, 4);
    EXPECT_TRUE(m_dialogMessages.isEmpty());
}

TEST_F(ImageSizeTest, AValueAboveTheBoundIsClampedAndReportedWhenResolved) {
    enum Resolve { kPressOk, kEnterAnotherBox };
    for (const Resolve resolve : {kPressOk, kEnterAnotherBox}) {
        SCOPED_TRACE(resolve == kPressOk ? "Ok" : "entering a box");
        m_dialogMessages.clear();
        Run(800, 600, [&] {
            TypeInto(d->ePixWdt, "6000");
            // Invalid: the bound applies to the other fields at once, the typed text stays.
            EXPECT_FALSE(d->m_bValid);
            EXPECT_EQ(d->GroupBox2->title(), " Pixel Dimensions: -- ");
            EXPECT_EQ(d->ePixWdt->text(), "6000");
            EXPECT_EQ(d->ePixHgt->text(), "3750");
            EXPECT_TRUE(m_dialogMessages.isEmpty());

            if (resolve == kPressOk)
                d->btOk->click();
            else
                d->eDocHgt->setFocus();
            EXPECT_EQ(m_dialogMessages, QStringList{"Value out of bounds, closest value inserted"});
            EXPECT_TRUE(d->isVisible()) << "the dialog must stay open";
            EXPECT_TRUE(d->m_bValid);
            EXPECT_EQ(d->ePixWdt->text(), "5000");
            EXPECT_TRUE(d->ePixWdt->hasFocus());
            EXPECT_EQ(d->GroupBox2->title(), " Pixel Dimensions: 53M, was 1M");
            d->btOk->click();
        });
        EXPECT_FALSE(m_leftOpen);
        EXPECT_EQ(m_dialogMessages.size(), 1);
        EXPECT_EQ(m_width, 5000);
        EXPECT_EQ(m_height, 3750);
    }
}

TEST_F(ImageSizeTest, AnEmptiedBoxAppliesTheSmallestValue) {
    Run(800, 600, [&] {
        d->eDocWdt->setFocus();
        d->eDocWdt->selectAll();
        QTest::keyClick(d->eDocWdt, Qt::Key_Delete);
        EXPECT_FALSE(d->m_bValid);
        EXPECT_EQ(d->ePixWdt->text(), "1");
        d->btOk->click();
        EXPECT_EQ(d->eDocWdt->text(), "0.014");
        d->btOk->click();
    });
    EXPECT_EQ(m_dialogMessages, QStringList{"Value out of bounds, closest value inserted"});
    EXPECT_EQ(m_width, 1);
    EXPECT_EQ(m_height, 1);
}

TEST_F(ImageSizeTest, AUnitChangeWithoutTypingShowsTheSameQuantity) {
    const struct {
        QComboBox* TFormImageResize::*unit;
        QLineEdit* TFormImageResize::*box;
        int index;
        const char* text;
    } cases[] = {
        // Every unit's value is in the model's table; the boxes show what the model holds.
        {&TFormImageResize::cbRes, &TFormImageResize::eRes, 1, "28.346"},
        {&TFormImageResize::cbDocWdt, &TFormImageResize::eDocWdt, 5, "4.292"},
        {&TFormImageResize::cbPixHgt, &TFormImageResize::ePixHgt, 0, "100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString text;
        Run(800, 600, [&] {
            PickUnit(d->*c.unit, c.index);
            text = (d->*c.box)->text();
            d->btOk->click();
        });
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(m_width, 800);
        EXPECT_EQ(m_height, 600);
    }
}

TEST_F(ImageSizeTest, AUnitChangeRightAfterTypingReadsTheTypedNumberInTheNewUnit) {
    QString typed;
    Run(800, 600, [&] {
        TypeInto(d->ePixWdt, "50");
        PickUnit(d->cbPixWdt, 0);
        typed = d->ePixWdt->text();
        d->btOk->click();
    });
    EXPECT_EQ(typed, "50");
    EXPECT_EQ(m_width, 400) << "50 pixels read again as 50 percent";
    EXPECT_EQ(m_height, 300);
    EXPECT_TRUE(m_dialogMessages.isEmpty());
}

TEST_F(ImageSizeTest, ANumberThatIsNoWholePixelCountAfterAUnitChangeIsInvalid) {
    Run(800, 600, [&] {
        PickUnit(d->cbPixWdt, 0);
        TypeInto(d->ePixWdt, "50.5");
        PickUnit(d->cbPixWdt, 1);
        EXPECT_FALSE(d->m_bValid);
        EXPECT_TRUE(m_dialogMessages.isEmpty());
        d->btOk->click();
        EXPECT_TRUE(d->isVisible());
        d->btOk->click();
    });
    EXPECT_FALSE(m_leftOpen);
    EXPECT_EQ(m_dialogMessages, QStringList{"Invalid numeric entry"});
    EXPECT_EQ(m_width, 404) << "50.5 percent stays applied";
}

TEST_F(ImageSizeTest, StretchImageOffLocksNothingAndReturnsNoMethod) {
    struct Seen {
        bool proportions, proportionsEnabled, methodEnabled, linksVisible;
    };
    Seen off{}, on{};
    int widthAfterRetick = 0;
    Run(800, 600, [&] {
        TypeInto(d->ePixWdt, "400");
        d->chResample->click();
        off = {d->chProportions->isChecked(), d->chProportions->isEnabled(),
               d->cbResample->isEnabled(), d->Shape1->isVisible()};
        d->chResample->click();
        on = {d->chProportions->isChecked(), d->chProportions->isEnabled(),
              d->cbResample->isEnabled(), d->Shape1->isVisible()};
        // Ticking restored "Constrain Proportions" and with it the incoming size.
        widthAfterRetick = d->m_nNewWidth;
        d->chResample->click();
        TypeInto(d->ePixWdt, "100");
        TypeInto(d->ePixHgt, "50");
        d->btOk->click();
    });
    EXPECT_FALSE(off.proportions);
    EXPECT_FALSE(off.proportionsEnabled);
    EXPECT_FALSE(off.methodEnabled);
    EXPECT_FALSE(off.linksVisible);
    EXPECT_TRUE(on.proportions);
    EXPECT_TRUE(on.proportionsEnabled);
    EXPECT_TRUE(on.methodEnabled);
    EXPECT_TRUE(on.linksVisible);
    EXPECT_EQ(widthAfterRetick, 800);
    EXPECT_EQ(m_method, -1);
    EXPECT_EQ(m_width, 100) << "unticked, the sides are free of each other";
    EXPECT_EQ(m_height, 50);

    // The next showing keeps the ticks; ticking again keeps proportions as they were.
    Run(800, 600, [&] {
        EXPECT_FALSE(d->chResample->isChecked());
        d->chResample->click();
        EXPECT_TRUE(d->chProportions->isChecked());
        d->chProportions->click();
        d->chResample->click();
        d->chResample->click();
        EXPECT_FALSE(d->chProportions->isChecked()) << "the unticked state is remembered";
        d->cbResample->setCurrentIndex(0);
        d->btOk->click();
    });
    EXPECT_EQ(m_method, 0);
}

TEST_F(ImageSizeTest, LinkMarksShowWhileProportionsAreConstrained) {
    for (const bool constrained : {false, true}) {
        d->chProportions->setChecked(constrained);
        for (QFrame* mark : {d->Shape1, d->Shape2, d->Shape3, d->Shape7, d->Shape8, d->Shape9})
            EXPECT_EQ(mark->isVisibleTo(d), constrained) << mark->objectName().toStdString();
    }
}

TEST(ImageSizeText, TheRoundedValueInTheSystemsNumberFormat) {
    // The rounding is the model's (its table); the text adds the locale's separator and
    // never a group separator or an exponent for the values the fields hold.
    const struct {
        QLocale locale;
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {QLocale::c(), 72.0, 3, "72"},
        {QLocale::c(), 800.0 / 72.0, 3, "11.111"},
        {QLocale::c(), 1234567.8916, 3, "1234567.892"},
        {QLocale::c(), 5.0e12, 3, "5000000000000"},
        {QLocale(QLocale::German), 800.0 / 72.0, 3, "11,111"},
        {QLocale(QLocale::German), 1234567.8916, 3, "1234567,892"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(TFormImageResize::ValueText(c.value, c.decimals), c.text) << c.value;
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
