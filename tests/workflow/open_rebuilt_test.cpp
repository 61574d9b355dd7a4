// Opening for repair rebuilds the picture from the coefficients the statistics read decodes
// (as it decodes them on several threads, at its end on one), and falls back to libjpeg
// where it cannot. The picture, planes, metadata and problem must be those of libjpeg's
// decode for every kind of file, the rebuild's refusals (a block beyond it, a progressive
// file cut short, a layout it does not follow) and damaged files included.
#include "workflow_fixture.h"

#include <cstdint>

#include "engine/jpeg_fixer.h"
#include "imagefiles/image_loader.h"
#include "rebuild_fixtures.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "workflow/open_picture.h"

namespace wftest {
namespace {

using rebuildfix::Bytes;

struct Opened {
    workflow::Status status;
    workflow::Metadata metadata;
    Bytes pixels;
    std::string planes;
};

Opened Open(const fs::path& file, int threads) {
    JPEG::DJpegFixer engine;
    engine.SetThreads(threads);
    Opened opened;
    rastra::GDIImage picture;
    workflow::OpenOptions options;
    options.WorkingLayout = false;
    opened.status =
        workflow::OpenForRepair(file.string(), options, engine, picture, opened.metadata);
    if (opened.status)
        opened.pixels = testkit::PictureRgb(picture);
    opened.planes = Planes(engine);
    return opened;
}

class OpenRebuilt : public WorkflowTest {};

TEST_F(OpenRebuilt, EveryKindOfFileOpensAsLibjpegDecodesIt) {
    std::vector<std::pair<std::string, Bytes>> files;
    // Segments of every kind kept, one of them a comment after the scan, which libjpeg's
    // decode of a single scan does not reach before its last line.
    testkit::JpegRecipe described = testkit::PatternJpeg(77, 53, 3, 60);
    described.markers = {{JPEG_APP0 + 1, {'E', 'x', 'i', 'f', 0, 0, 1}},
                         {JPEG_APP0 + 2, {'I', 'C', 'C', 0, 5}},
                         {JPEG_COM, {'h', 'i'}}};
    Bytes trailing = testkit::EncodeJpeg(described);
    files.emplace_back("segments", trailing);
    trailing.insert(trailing.end() - 2, {0xFF, 0xFE, 0x00, 0x05, 'e', 'n', 'd'});
    files.emplace_back("comment after the scan", trailing);

    rebuildfix::Layout layout;
    layout.width = 131;
    layout.height = 97;
    files.emplace_back("4:2:0", rebuildfix::EncodePicture(layout, 30, false));
    files.emplace_back("4:2:0 progressive", rebuildfix::EncodePicture(layout, 30, true));
    layout.arithmetic = true;
    files.emplace_back("4:2:0 arithmetic", rebuildfix::EncodePicture(layout, 30, false));
    layout.arithmetic = false;
    Bytes cut = rebuildfix::EncodePicture(layout, 80, false);
    cut.resize(cut.size() / 2);
    files.emplace_back("cut short", cut);
    Bytes cutProgressive = rebuildfix::EncodePicture(layout, 80, true);
    cutProgressive.resize(cutProgressive.size() * 2 / 3);
    files.emplace_back("progressive cut short", cutProgressive);
    layout.sampling[0][1] = 1;
    files.emplace_back("4:2:2", rebuildfix::EncodePicture(layout, 90, false));
    rebuildfix::Layout grey;
    grey.width = 45;
    grey.height = 200;
    grey.components = 1;
    grey.sampling[0][0] = grey.sampling[0][1] = 1;
    files.emplace_back("grey", rebuildfix::EncodePicture(grey, 50, false));
    // A block far beyond the rebuild's range low in the picture: the lines above it are
    // rebuilt and told, libjpeg decodes the rest.
    layout.height = 400;
    const std::vector<std::vector<std::uint16_t>> tables(3, std::vector<std::uint16_t>(64, 255));
    files.emplace_back(
        "a block beyond the rebuild",
        rebuildfix::EncodeCoefficients(layout, tables,
                                       [](int component, int column, int row, std::int16_t b[64]) {
                                           b[0] = static_cast<std::int16_t>((column + row) % 5 - 2);
                                           if (component == 0 && column == 3 && row == 41) {
                                               b[0] = 1000;
                                               b[1] = -900;
                                           }
                                       }));
    files.emplace_back("cmyk", testkit::EncodeJpeg(testkit::PatternJpeg(30, 20, 4, 70)));

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(bytes.empty());
        const fs::path file = m_Dir / "f.jpg";
        testkit::WriteFile(file.string(), bytes);
        // libjpeg's decode, and the engine loaded with it.
        rastra::SimpleImageLoader loader;
        rastra::GDIImage decoded;
        const bool decodes = loader.Load(file.string(), decoded, rastra::ffJPEG, true);
        JPEG::DJpegFixer reference;
        const bool loads = decodes && reference.LoadPicture(decoded, file.string());
        const Opened first = Open(file, 1);
        for (const int threads : {1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            const Opened opened = Open(file, threads);
            EXPECT_EQ(static_cast<bool>(opened.status), loads);
            EXPECT_EQ(opened.status.Why, first.status.Why);
            EXPECT_EQ(opened.status.Problem.Kind, first.status.Problem.Kind);
            EXPECT_EQ(opened.status.Problem.Detail, first.status.Problem.Detail);
            if (!loads)
                continue;
            EXPECT_EQ(opened.status.Problem.Kind, loader.LastProblem().Kind);
            EXPECT_EQ(opened.status.Problem.Detail, loader.LastProblem().Detail);
            EXPECT_EQ(opened.metadata.App1, loader.m_vApp1);
            EXPECT_TRUE(opened.metadata.Source == loader.Metadata());
            EXPECT_TRUE(opened.pixels == testkit::PictureRgb(decoded));
            EXPECT_TRUE(opened.planes == Planes(reference));
        }
    }
}

} // namespace
} // namespace wftest
