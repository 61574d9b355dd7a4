// The repair against the plain engine sequence it replaces, rendered at once or from the
// bottom up in bands, with the progress in engine steps or in permille.
#include "workflow_fixture.h"

#include <vector>

#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "workflow/open_picture.h"
#include "workflow/repair.h"

namespace wftest {
namespace {

class Repair : public WorkflowTest {
protected:
    // Opens the file in the working layout, as the desktop does.
    void Open(const fs::path& file, JPEG::DJpegFixer& engine, rastra::GDIImage& picture) {
        workflow::Metadata metadata;
        ASSERT_TRUE(workflow::OpenForRepair(file.string(), {}, engine, picture, metadata));
    }
};

TEST_F(Repair, GivesThePlainSequencesPixelsAtEveryCornerAndSeed) {
    const fs::path file = MakeJpeg("scene.jpg", 53, 37);
    const struct {
        workflow::SliderPositions positions;
        std::uint32_t seed;
    } cases[] = {
        {workflow::kDefaultPositions, 1},
        {{100, 100, 100, 100}, 1},
        {{100, 100, 100, 100}, 7},
        {{0, 0, 0, 0}, 1},
        {{100, 0, 0, 100}, 3},
        {{0, 100, 100, 0}, 1},
        {workflow::SimpleModePositions(60), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.positions.Blotch << "/" << c.positions.Artifacts << "/"
                     << c.positions.Contrast << "/" << c.positions.Crispness << " seed " << c.seed);
        const Picture expected = PlainRepair(file, c.positions, c.seed);
        for (const bool bands : {false, true}) {
            JPEG::DJpegFixer engine;
            rastra::GDIImage picture;
            Open(file, engine, picture);
            workflow::RepairSettings settings;
            settings.Positions = c.positions;
            settings.Seed = c.seed;
            std::vector<std::pair<int, int>> done;
            if (bands)
                settings.BandsDone = [&](int top, int end) { done.emplace_back(top, end); };
            // Rendered over the source picture itself, as the batch does.
            ASSERT_TRUE(workflow::Repair(engine, settings, picture));
            EXPECT_TRUE(SamePixels(picture, *expected));
            if (!bands)
                continue;
            // Bottom up without gaps, every line once.
            ASSERT_FALSE(done.empty());
            int next = picture.m_nHeight;
            for (const auto& [top, end] : done) {
                EXPECT_EQ(end, next);
                EXPECT_LT(top, end);
                next = top;
            }
            EXPECT_EQ(next, 0);
        }
    }
}

TEST_F(Repair, WithoutSeedOrPositionsItUsesWhatStands) {
    const fs::path file = MakeJpeg("scene.jpg", 40, 32);
    const workflow::SliderPositions positions{70, 30, 20, 60};
    const Picture expected = PlainRepair(file, positions, 5);
    JPEG::DJpegFixer engine;
    rastra::GDIImage picture;
    Open(file, engine, picture);
    workflow::ApplyPositions(engine, positions);
    Randomizer::SetUniformState(5);
    ASSERT_TRUE(workflow::Repair(engine, {}, picture));
    EXPECT_TRUE(SamePixels(picture, *expected));
}

struct Recorder {
    std::vector<int> values;
    static void Record(void* self, int value) {
        static_cast<Recorder*>(self)->values.push_back(value);
    }
};

TEST_F(Repair, ReportsStepsOrAGrowingPermilleAndLetsGoOfTheHandle) {
    const fs::path file = MakeJpeg("scene.jpg", 90, 60);
    for (const workflow::SliderPositions& positions :
         {workflow::kDefaultPositions, workflow::SliderPositions{100, 100, 100, 100}}) {
        JPEG::DJpegFixer engine;
        rastra::GDIImage picture;
        Open(file, engine, picture);
        workflow::ApplyPositions(engine, positions);
        const int total = engine.ProgressStepCount();

        Recorder steps;
        workflow::RepairSettings bySteps;
        bySteps.Steps = &Recorder::Record;
        bySteps.ProgressHandle = &steps;
        ASSERT_TRUE(workflow::Repair(engine, bySteps, picture));
        long long sum = 0;
        for (const int s : steps.values)
            sum += s;
        EXPECT_EQ(sum, total);

        Recorder permille;
        workflow::RepairSettings byShare;
        byShare.Positions = positions;
        byShare.Permille = &Recorder::Record;
        byShare.ProgressHandle = &permille;
        ASSERT_TRUE(workflow::Repair(engine, byShare, picture));
        ASSERT_FALSE(permille.values.empty());
        for (std::size_t i = 1; i < permille.values.size(); ++i)
            EXPECT_LT(permille.values[i - 1], permille.values[i]);
        EXPECT_EQ(permille.values.back(), 1000);

        // The handles are gone with the repair: a later run reports to no one.
        const std::size_t before = steps.values.size() + permille.values.size();
        engine.ProcessAll();
        EXPECT_EQ(steps.values.size() + permille.values.size(), before);
    }
}

TEST_F(Repair, AnEmptyEngineCannotRender) {
    JPEG::DJpegFixer engine;
    rastra::GDIImage picture;
    picture.Create(8, 8, rastra::ifBGR, rastra::st8, rastra::orTopDown);
    EXPECT_EQ(workflow::Repair(engine, {}, picture).Why, workflow::Reason::CannotRender);
}

} // namespace
} // namespace wftest
