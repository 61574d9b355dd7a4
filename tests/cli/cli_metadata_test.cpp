// What the batch carries of a photo's metadata into its outputs: a table of source
// layouts repaired to JPEG and PNG, with everything, --no-exif and --strip, compared
// segment by segment and chunk by chunk; the EXIF block of a resized output; grey in,
// grey out; a malformed profile left out with a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/metadata_segments.h"

namespace clitest {
namespace {

using testkit::Bytes;
using Marker = testkit::JpegMarker;

using testkit::AncillaryChunkTypes;
using Chunk = testkit::PngChunk;

std::vector<Marker> JpegMetadata(const Bytes& file) {
    return testkit::MetadataSegments(file);
}

std::vector<Chunk> PngChunks(const Bytes& file) {
    return testkit::PngChunkList(file);
}

// The frame's component count.
int JpegComponents(const Bytes& file) {
    for (std::size_t pos = 2; pos + 9 < file.size() && file[pos] == 0xFF;) {
        if (file[pos + 1] == 0xC0)
            return file[pos + 9];
        pos += 2 + static_cast<std::size_t>(file[pos + 2] << 8 | file[pos + 3]);
    }
    return -1;
}

bool Same(const std::vector<Marker>& a, const std::vector<Marker>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Marker& x, const Marker& y) {
        return x.code == y.code && x.payload == y.payload;
    });
}

class CliMetadata : public CliTest {
protected:
    fs::path Source(const std::string& name, const std::vector<Marker>& markers,
                    int components = 3) {
        testkit::JpegRecipe recipe = testkit::PatternJpeg(40, 32, components, 60);
        recipe.markers = markers;
        const fs::path path = m_Dir / name;
        testkit::WriteFile(path.string(), testkit::EncodeJpeg(recipe));
        return path;
    }
    RunResult Repair(const fs::path& in, const fs::path& out, std::vector<std::string> extra) {
        extra.insert(extra.end(), {"-o", out.string(), in.string()});
        return RunTool(QUELLMARK_CLI, extra);
    }
};

TEST_F(CliMetadata, OutputsCarryWhatTheSwitchesLeave) {
    const Marker exif{0xE1, testkit::ExifPayload(40, 32, 6, false)};
    const Marker xmp{0xE1, testkit::XmpPayload()};
    const std::vector<Marker> icc = testkit::IccChunks(testkit::IccProfile(100000), 3);
    const Marker iptc{0xED, testkit::IptcPayload()};
    const Marker comment{0xFE, testkit::CommentPayload()};
    const struct {
        const char* name;
        std::vector<Marker> source, kept, withoutExif;
        std::vector<std::string> png, pngWithoutExif;
    } layouts[] = {
        {"exif", {exif}, {exif}, {}, {"eXIf"}, {}},
        {"xmp_exif", {xmp, exif}, {xmp, exif}, {xmp}, {"eXIf", "iTXt"}, {"iTXt"}},
        {"exif_xmp", {exif, xmp}, {exif, xmp}, {xmp}, {"eXIf", "iTXt"}, {"iTXt"}},
        {"icc", icc, icc, icc, {"iCCP"}, {"iCCP"}},
        {"iptc_com", {comment, iptc}, {iptc, comment}, {iptc, comment}, {}, {}},
        {"none", {}, {}, {}, {}, {}},
    };
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.name);
        const fs::path in = Source(std::string(l.name) + ".jpg", l.source);
        const struct {
            std::vector<std::string> args;
            std::vector<Marker> jpeg;
            std::vector<std::string> png;
        } modes[] = {{{}, l.kept, l.png},
                     {{"--no-exif"}, l.withoutExif, l.pngWithoutExif},
                     {{"--strip"}, {}, {}}};
        for (const auto& m : modes) {
            SCOPED_TRACE(m.args.empty() ? "everything" : m.args[0]);
            const fs::path jpg = m_Dir / "out.jpg", png = m_Dir / "out.png";
            std::vector<std::string> args = m.args;
            args.push_back("--force");
            ASSERT_EQ(Repair(in, jpg, args).Exit, 0);
            EXPECT_TRUE(Same(JpegMetadata(testkit::ReadFile(jpg.string())), m.jpeg));
            ASSERT_EQ(Repair(in, png, args).Exit, 0);
            EXPECT_EQ(AncillaryChunkTypes(testkit::ReadFile(png.string())), m.png);
        }
    }
}

TEST_F(CliMetadata, AResizedOutputsExifDescribesTheNewPicture) {
    const fs::path in = Source("big.jpg", {{0xE1, testkit::ExifPayload(40, 32, 6, true)}});
    for (const char* name : {"small.jpg", "small.png"}) {
        SCOPED_TRACE(name);
        const fs::path out = m_Dir / name;
        ASSERT_EQ(Repair(in, out, {"--resize", "20x10"}).Exit, 0);
        const Bytes file = testkit::ReadFile(out.string());
        Bytes payload;
        if (out.extension() == ".jpg") {
            payload = JpegMetadata(file).at(0).payload;
        } else {
            for (const Chunk& c : PngChunks(file))
                if (c.type == "eXIf")
                    payload = Bytes{'E', 'x', 'i', 'f', 0, 0};
            for (const Chunk& c : PngChunks(file))
                if (c.type == "eXIf")
                    payload.insert(payload.end(), c.data.begin(), c.data.end());
        }
        const testkit::ExifFacts facts = testkit::ReadExifFacts(payload);
        EXPECT_EQ(facts.width, 20);
        EXPECT_EQ(facts.height, 10);
        EXPECT_EQ(facts.orientation, 6); // the pixels stay as stored: the tag goes with them
        EXPECT_EQ(facts.thumbnailBytes, 0u);
    }
}

TEST_F(CliMetadata, AGreySourceGivesGreyOutputs) {
    const fs::path grey = Source("grey.jpg", {}, 1), colour = Source("colour.jpg", {}, 3);
    ASSERT_EQ(Repair(grey, m_Dir / "g.jpg", {}).Exit, 0);
    EXPECT_EQ(JpegComponents(testkit::ReadFile((m_Dir / "g.jpg").string())), 1);
    ASSERT_EQ(Repair(grey, m_Dir / "g.png", {}).Exit, 0);
    EXPECT_EQ(PngChunks(testkit::ReadFile((m_Dir / "g.png").string())).at(0).data.at(9), 0);
    ASSERT_EQ(Repair(grey, m_Dir / "g.bmp", {}).Exit, 0);
    EXPECT_EQ(testkit::ReadFile((m_Dir / "g.bmp").string()).at(28), 24); // bits per pixel
    ASSERT_EQ(Repair(colour, m_Dir / "c.jpg", {}).Exit, 0);
    EXPECT_EQ(JpegComponents(testkit::ReadFile((m_Dir / "c.jpg").string())), 3);
}

TEST_F(CliMetadata, AMalformedProfileIsLeftOutWithAWarning) {
    std::vector<Marker> broken = testkit::IccChunks(testkit::IccProfile(100000), 3);
    broken.erase(broken.begin() + 1);
    const Marker exif{0xE1, testkit::ExifPayload(40, 32, 1, false)};
    broken.insert(broken.begin(), exif);
    const fs::path in = Source("broken.jpg", broken);
    const RunResult r = Repair(in, m_Dir / "out.jpg", {});
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Err,
              "quellmark-cli: " + in.string() + ": warning: malformed ICC profile left out\n");
    EXPECT_TRUE(Same(JpegMetadata(testkit::ReadFile((m_Dir / "out.jpg").string())), {exif}));
}

} // namespace
} // namespace clitest
