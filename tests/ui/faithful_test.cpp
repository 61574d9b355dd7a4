// "Faithful to the file" and "Suggest settings": the item is off at a first start and
// remembered; with it on, "Process" gives the workflow's repair followed by the faithful
// step, and "Suggest settings" sets the sliders to the file's suggested positions.

#include "tests/ui/ui_fixture.h"

#include "engine/faithful_step.h"
#include "engine/file_coefficients.h"
#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/jpeg_metrics.h"
#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/main_form.h"
#include "ui/settings_store.h"
#include "ui/track_bar.h"
#include "workflow/open_picture.h"
#include "workflow/positions.h"
#include "workflow/repair.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>

namespace {

std::string Native(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The workflow's repair at the positions, with the faithful step after it when asked.
std::unique_ptr<rastra::GDIImage>
Repaired(const QString& file, const workflow::SliderPositions& positions, bool faithful) {
    JPEG::DJpegFixer engine;
    rastra::GDIImage source;
    workflow::Metadata metadata;
    JPEG::FileCoefficients coefficients;
    workflow::OpenOptions options;
    options.Format = rastra::ffByName;
    options.Coefficients = &coefficients;
    EXPECT_TRUE(workflow::OpenForRepair(Native(file), options, engine, source, metadata));
    auto result = std::make_unique<rastra::GDIImage>();
    result->Assign(source);
    workflow::RepairSettings settings;
    settings.Positions = positions;
    settings.Seed = 1;
    if (faithful)
        settings.Faithful = &coefficients;
    EXPECT_TRUE(workflow::Repair(engine, settings, *result));
    return result;
}

class FaithfulTest : public UiTest {
protected:
    workflow::SliderPositions Sliders() const {
        return {MainForm->TB_RngQuant->Position(), MainForm->TB_DeRngQuant->Position(),
                MainForm->TB_StretchContrast->Position(), MainForm->TB_NoiseAddition->Position()};
    }
};

TEST_F(FaithfulTest, OffAtFirstStartAndRemembered) {
    ASSERT_NE(MainForm->AcFaithful, nullptr);
    EXPECT_TRUE(MainForm->AcFaithful->isCheckable());
    EXPECT_FALSE(MainForm->AcFaithful->isChecked());
    MainForm->AcFaithful->setChecked(true);
    bool stored = false;
    EXPECT_TRUE((stored = ProgramSettings()->value("Repair/FaithfulToTheFile").toBool()));
    // The next start (whose set-up forgets everything first) with what was stored.
    TearDown();
    SetUpWith([stored] {
        ProgramSettings()->setValue("Repair/FaithfulToTheFile", stored);
        return new TMainForm;
    });
    EXPECT_TRUE(MainForm->AcFaithful->isChecked());
}

TEST_F(FaithfulTest, ProcessWithTheItemOnIsTheFaithfulRepair) {
    const QString file = MakeJpeg("scene.jpg", 83, 61);
    // Opening repairs at once and draws the grain from the generator's state, which the
    // tests before this one in the same process have moved on.
    Randomizer::SetUniformState(1);
    OpenThroughDialog(file);
    ASSERT_TRUE(MainForm->m_bImageLoaded);
    // Opening repairs at once at the program's default positions.
    const workflow::SliderPositions defaults = workflow::kDefaultPositions;
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *Repaired(file, defaults, false)));

    Randomizer::SetUniformState(1);
    MainForm->AcFaithful->setChecked(true); // repairs at once
    const auto faithful = Repaired(file, defaults, true);
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *faithful));
    EXPECT_FALSE(SamePixels(*faithful, *Repaired(file, defaults, false)));

    Randomizer::SetUniformState(1);
    MainForm->AcFaithful->setChecked(false);
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *Repaired(file, defaults, false)));
}

TEST_F(FaithfulTest, SuggestSettingsSetsTheSlidersFromTheTablesAndRepairs) {
    const QString file = MakeJpeg("scene.jpg", 64, 48, nullptr, 15);
    OpenThroughDialog(file);
    ASSERT_TRUE(MainForm->m_bImageLoaded);
    JPEG::DJpegMetrics metrics;
    JPEG::FileCoefficients coefficients;
    ASSERT_TRUE(
        metrics.ReadJpegFile(Native(file), rastra::PictureBudget(), nullptr, &coefficients));
    const workflow::SliderPositions suggested = workflow::SuggestedPositions(coefficients);
    ASSERT_FALSE(suggested == workflow::kDefaultPositions);

    Randomizer::SetUniformState(1);
    MainForm->AcSuggest->trigger();
    EXPECT_TRUE(MainForm->AdvancedModeCheck->isChecked());
    EXPECT_EQ(Sliders(), suggested);
    EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, *Repaired(file, suggested, false)));
    // "Default" still means the program's defaults.
    Randomizer::SetUniformState(1);
    MainForm->Default->click();
    EXPECT_EQ(Sliders(), workflow::kDefaultPositions);
}

} // namespace
