// The desktop program's results are the workflow's: "Process" at every corner of the
// sliders, in simple and advanced mode, gives the picture the workflow repairs, and
// "Save as ..." writes the bytes the workflow's save writes, for every format.

#include "modal_script.h"
#include "ui_fixture.h"

#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "imaging/image.h"
#include "ui/image_form.h"
#include "ui/jpg_quality_dialog.h"
#include "ui/main_form.h"
#include "ui/track_bar.h"
#include "workflow/open_picture.h"
#include "workflow/repair.h"
#include "workflow/save_result.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSlider>

#include <fstream>
#include <sstream>

namespace {

std::string Native(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

std::string ReadBytes(const QString& name) {
    std::ifstream in(Native(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct WorkflowResult {
    rastra::GDIImage Picture;
    workflow::Metadata Metadata;
};

// Opened and repaired by the workflow alone, into a copy of the source as the desktop does.
std::unique_ptr<WorkflowResult> RepairedByWorkflow(const QString& file,
                                                   const workflow::SliderPositions& positions,
                                                   std::uint32_t seed) {
    auto made = std::make_unique<WorkflowResult>();
    JPEG::DJpegFixer engine;
    rastra::GDIImage source;
    workflow::OpenOptions options;
    options.Format = rastra::ffByName;
    EXPECT_TRUE(workflow::OpenForRepair(Native(file), options, engine, source, made->Metadata));
    made->Picture.Assign(source);
    workflow::RepairSettings settings;
    settings.Positions = positions;
    settings.Seed = seed;
    EXPECT_TRUE(workflow::Repair(engine, settings, made->Picture));
    return made;
}

class WorkflowMatchTest : public UiTest {
protected:
    // "Process" with the sliders set as a user would: in advanced mode all four, in simple
    // mode the one strength slider, which the others follow.
    workflow::SliderPositions Process(const workflow::SliderPositions& positions, bool advanced,
                                      std::uint32_t seed) {
        MainForm->AdvancedModeCheck->setChecked(advanced);
        if (advanced) {
            MainForm->TB_RngQuant->SetPosition(positions.Blotch);
            MainForm->TB_DeRngQuant->SetPosition(positions.Artifacts);
            MainForm->TB_StretchContrast->SetPosition(positions.Contrast);
            MainForm->TB_NoiseAddition->SetPosition(positions.Crispness);
        } else {
            MainForm->TB_RngQuant->SetPosition(positions.Blotch);
        }
        Randomizer::SetUniformState(seed);
        MainForm->Filter->click();
        return {MainForm->TB_RngQuant->Position(), MainForm->TB_DeRngQuant->Position(),
                MainForm->TB_StretchContrast->Position(), MainForm->TB_NoiseAddition->Position()};
    }
};

TEST_F(WorkflowMatchTest, ProcessGivesTheWorkflowsPictureAtEveryCorner) {
    const QString file = MakeJpeg("scene.jpg", 83, 61);
    OpenThroughDialog(file);
    ASSERT_TRUE(MainForm->m_bImageLoaded);
    std::vector<workflow::SliderPositions> corners;
    for (int b : {0, 100})
        for (int a : {0, 100})
            for (int c : {0, 100})
                for (int k : {0, 100})
                    corners.push_back({b, a, c, k});
    corners.push_back(workflow::kDefaultPositions);
    for (const auto& p : corners) {
        SCOPED_TRACE(testing::Message()
                     << p.Blotch << "/" << p.Artifacts << "/" << p.Contrast << "/" << p.Crispness);
        EXPECT_EQ(Process(p, true, 3), p);
        EXPECT_TRUE(SamePixels(*TrgImgForm->m_pImage, RepairedByWorkflow(file, p, 3)->Picture));
    }
    for (const int strength : {0, 37, 100}) {
        SCOPED_TRACE(testing::Message() << "simple " << strength);
        const workflow::SliderPositions simple = workflow::SimpleModePositions(strength);
        EXPECT_EQ(Process(simple, false, 1), simple);
        EXPECT_TRUE(
            SamePixels(*TrgImgForm->m_pImage, RepairedByWorkflow(file, simple, 1)->Picture));
    }
}

TEST_F(WorkflowMatchTest, SaveAsWritesTheWorkflowsBytesForEveryFormat) {
    const rastra::ByteBuffer exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0};
    const QString file = MakeJpeg("photo.jpg", 57, 43, &exif);
    OpenThroughDialog(file);
    ASSERT_TRUE(MainForm->m_bImageLoaded);
    const workflow::SliderPositions positions{100, 0, 100, 0};
    Process(positions, true, 9);
    const auto expected = RepairedByWorkflow(file, positions, 9);
    ASSERT_EQ(expected->Metadata.App1, exif);

    const struct {
        const char* name;
        int fileType;
        workflow::FileType type;
        int quality;
        bool keepExif;
    } cases[] = {
        {"out.bmp", 1, workflow::FileType::Bmp, 100, true},
        {"out.jpg", 2, workflow::FileType::Jpg, 100, true},
        {"low.jpg", 2, workflow::FileType::Jpg, 35, false},
        {"out.png", 3, workflow::FileType::Png, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.type == workflow::FileType::Jpg)
            WhenShown(JPGQuality, [&c] {
                JPGQuality->QualityBar->setValue(c.quality);
                JPGQuality->chkPreserveEXIF->setChecked(c.keepExif);
                JPGQuality->TeButton1->click();
            });
        SaveThroughDialog(Path(c.name), c.fileType);
        ASSERT_TRUE(m_messages.isEmpty()) << m_messages.join("; ").toStdString();

        workflow::SaveOptions options;
        options.Format = c.type;
        options.Quality = c.quality;
        options.KeepExif = c.keepExif;
        // The desktop writes PNG files at the smallest setting.
        options.PngCompression = rastra::kPngCompressionSmallest;
        const QString mine = Path(QString("workflow-") + c.name);
        ASSERT_TRUE(
            workflow::SaveCopy(Native(mine), expected->Picture, expected->Metadata, options));
        const std::string written = ReadBytes(Path(c.name));
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, ReadBytes(mine));
    }
}

} // namespace
