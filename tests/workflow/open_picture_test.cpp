// Opening a file for repair: what the picture, the engine and the metadata hold after a
// success, and that a refusal of any kind leaves the engine and the metadata as they were.
#include "workflow_fixture.h"

#include <cstring>
#include <fstream>

#include "engine/jpeg_fixer.h"
#include "imagefiles/image_loader.h"
#include "workflow/open_picture.h"

namespace wftest {
namespace {

using workflow::OpenOptions;
using workflow::Reason;

class OpenPicture : public WorkflowTest {};

TEST_F(OpenPicture, EveryWayOfOpeningLoadsTheSameEngine) {
    const rastra::ByteBuffer exif = {'E', 'x', 'i', 'f', 0, 0, 1, 2, 3};
    const fs::path file = MakeJpeg("scene.jpg", 70, 45, &exif);

    rastra::SimpleImageLoader loader;
    rastra::GDIImage decoded;
    ASSERT_TRUE(loader.Load(file.string(), decoded, rastra::ffJPEG, false));
    JPEG::DJpegFixer reference;
    ASSERT_TRUE(reference.LoadPicture(decoded, file.string()));

    const struct {
        int format;
        bool working;
        int threads;
    } cases[] = {
        {rastra::ffJPEG, true, 1},
        {rastra::ffJPEG, false, 1},
        {rastra::ffJPEG, false, 3},
        {rastra::ffByName, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " working " << c.working
                                        << " threads " << c.threads);
        JPEG::DJpegFixer engine;
        engine.SetThreads(c.threads);
        rastra::GDIImage picture;
        workflow::Metadata metadata;
        OpenOptions options;
        options.Format = c.format;
        options.WorkingLayout = c.working;
        const workflow::Status opened =
            workflow::OpenForRepair(file.string(), options, engine, picture, metadata);
        ASSERT_TRUE(opened) << opened.Text();
        EXPECT_EQ(metadata.App1, exif);
        EXPECT_EQ(Planes(engine), Planes(reference));
        EXPECT_EQ(engine.Metrics().WidthInBlocks(), reference.Metrics().WidthInBlocks());
        if (c.working) {
            EXPECT_EQ(picture.m_nFormat, rastra::ifBGR);
            EXPECT_EQ(picture.m_nOrientation, rastra::orTopDown);
        } else {
            EXPECT_TRUE(SamePixels(picture, decoded)); // the decoder's own layout
        }
    }
}

// A scan cut short decodes as far as it goes and opens: the same picture, planes and
// damage as the plain decode and load give, on one thread and on several.
TEST_F(OpenPicture, AScanCutShortOpensWithItsDamage) {
    const fs::path whole = MakeJpeg("whole.jpg", 90, 150);
    const fs::path cut = m_Dir / "cut.jpg";
    {
        const std::string bytes = ReadBytes(whole);
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    rastra::SimpleImageLoader loader;
    rastra::GDIImage decoded;
    ASSERT_TRUE(loader.Load(cut.string(), decoded, rastra::ffJPEG, true));
    ASSERT_EQ(loader.LastProblem().Kind, rastra::ReadFailure::Damaged);
    JPEG::DJpegFixer reference;
    ASSERT_TRUE(reference.LoadPicture(decoded, cut.string()));
    for (const int threads : {1, 3}) {
        for (const bool working : {false, true}) {
            SCOPED_TRACE(testing::Message() << "threads " << threads << " working " << working);
            JPEG::DJpegFixer engine;
            engine.SetThreads(threads);
            rastra::GDIImage picture;
            workflow::Metadata metadata;
            OpenOptions options;
            options.WorkingLayout = working;
            const workflow::Status opened =
                workflow::OpenForRepair(cut.string(), options, engine, picture, metadata);
            ASSERT_TRUE(opened) << opened.Text();
            EXPECT_EQ(opened.Problem.Kind, rastra::ReadFailure::Damaged);
            EXPECT_EQ(opened.Problem.Detail, loader.LastProblem().Detail);
            EXPECT_EQ(Planes(engine), Planes(reference));
            EXPECT_EQ(testkit::PictureRgb(picture), testkit::PictureRgb(decoded));
        }
    }
}

TEST_F(OpenPicture, AFileWithoutExifHoldsNone) {
    const fs::path file = MakeJpeg("plain.jpg", 24, 16);
    JPEG::DJpegFixer engine;
    rastra::GDIImage picture;
    workflow::Metadata metadata;
    metadata.App1 = {1, 2, 3};
    ASSERT_TRUE(workflow::OpenForRepair(file.string(), {}, engine, picture, metadata));
    EXPECT_FALSE(metadata.HasExif());
}

TEST_F(OpenPicture, RefusalsSayWhyAndKeepWhatWasHeld) {
    const rastra::ByteBuffer exif = {'E', 'x', 'i', 'f', 0, 0, 9};
    const fs::path good = MakeJpeg("good.jpg", 40, 24, &exif);
    // A PNG file: readable by name, but with no block statistics for the engine.
    const fs::path png = m_Dir / "picture.png";
    {
        rastra::SimpleImageLoader loader;
        ASSERT_TRUE(loader.Save(png.string(), *Pattern(20, 10, rastra::ifRGB, rastra::orBottomUp),
                                rastra::ffPNG, 100, false));
    }
    const fs::path cut = m_Dir / "cut.jpg";
    {
        const std::string bytes = ReadBytes(good);
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, 100);
    }
    const struct {
        fs::path file;
        int format;
        int threads;
        Reason why;
    } cases[] = {
        {m_Dir / "missing.jpg", rastra::ffJPEG, 1, Reason::Unreadable},
        {png, rastra::ffJPEG, 3, Reason::Unreadable},
        {cut, rastra::ffJPEG, 1, Reason::Unreadable},
        {cut, rastra::ffJPEG, 3, Reason::Unreadable},
        {png, rastra::ffByName, 1, Reason::NoStatistics},
        {png, rastra::ffByName, 3, Reason::NoStatistics},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + " threads " + std::to_string(c.threads));
        JPEG::DJpegFixer engine;
        engine.SetThreads(c.threads);
        rastra::GDIImage picture;
        workflow::Metadata metadata;
        ASSERT_TRUE(workflow::OpenForRepair(good.string(), {}, engine, picture, metadata));
        const std::string planes = Planes(engine);

        OpenOptions options;
        options.Format = c.format;
        rastra::GDIImage other;
        const workflow::Status refused =
            workflow::OpenForRepair(c.file.string(), options, engine, other, metadata);
        EXPECT_EQ(refused.Why, c.why);
        EXPECT_FALSE(refused.Text().empty());
        EXPECT_EQ(Planes(engine), planes);
        EXPECT_EQ(metadata.App1, exif);
    }
}

} // namespace
} // namespace wftest
