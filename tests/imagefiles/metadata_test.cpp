// What of a JPEG file's metadata its outputs keep: a table of source layouts, each read
// by the loader and written as JPEG and PNG with everything, without EXIF and with
// nothing; the segments and chunks compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "file_fixtures.h"
#include "imagefiles/image_loader.h"
#include "imagefiles/picture_metadata.h"
#include "picture_helpers.h"
#include "testkit/metadata_segments.h"

namespace {

using fixtures::Bytes;
using fixtures::Marker;

const Bytes kExif = testkit::ExifPayload(32, 24, 6);
const Bytes kXmp = testkit::XmpPayload();
const Bytes kProfile = testkit::IccProfile(150000);
const std::vector<Marker> kIcc = testkit::IccChunks(kProfile, 3);
const Bytes kIptc = testkit::IptcPayload();
const Bytes kComment = testkit::CommentPayload();

Marker Exif() {
    return {0xE1, kExif};
}
Marker Xmp() {
    return {0xE1, kXmp};
}
Marker Iptc() {
    return {0xED, kIptc};
}
Marker Comment() {
    return {0xFE, kComment};
}

// The segments between the JFIF header and the tables, as (marker, payload).
std::vector<Marker> SegmentsAfterApp0(const Bytes& file) {
    std::vector<Marker> found;
    const auto segments = fixtures::JpegSegments(file);
    EXPECT_GE(segments.size(), 3u);
    EXPECT_EQ(segments[1].marker, 0xE0);
    for (std::size_t i = 2; i < segments.size(); ++i) {
        const int m = segments[i].marker;
        if (!(m >= 0xE1 && m <= 0xEF) && m != 0xFE) {
            break;
        }
        found.push_back({m, segments[i].payload});
    }
    return found;
}

bool Same(const std::vector<Marker>& a, const std::vector<Marker>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Marker& x, const Marker& y) {
        return x.code == y.code && x.payload == y.payload;
    });
}

std::string Names(const std::vector<Marker>& markers) {
    std::ostringstream names;
    for (const Marker& m : markers) {
        if (m.payload == kExif) {
            names << "EXIF ";
        } else if (m.payload == kXmp) {
            names << "XMP ";
        } else if (m.code == 0xE2) {
            names << "ICC" << int{m.payload[12]} << ' ';
        } else {
            names << std::hex << m.code << std::dec << ' ';
        }
    }
    return names.str();
}

Bytes Inflated(const Bytes& packed) {
    Bytes out(1 << 20);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    out.resize(size);
    return out;
}

Bytes Prefixed(const char* prefix, std::size_t size, const Bytes& rest) {
    Bytes out(prefix, prefix + size);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

struct Layout {
    const char* name;
    std::vector<Marker> source;
    std::vector<Marker> kept;         // everything
    std::vector<Marker> withoutExif;  // --no-exif
    std::vector<std::string> pngKept; // chunk types between IHDR and IDAT
    std::vector<std::string> leftOut;
};

std::vector<Layout> Layouts() {
    std::vector<Marker> brokenIcc = {kIcc[0], kIcc[2]}; // the second of three chunks missing
    std::vector<Marker> mixed = {Comment(), kIcc[1], Exif(), kIcc[0], Xmp(), kIcc[2], Iptc()};
    return {
        {"exif only", {Exif()}, {Exif()}, {}, {"eXIf"}, {}},
        {"xmp then exif", {Xmp(), Exif()}, {Xmp(), Exif()}, {Xmp()}, {"eXIf", "iTXt"}, {}},
        {"exif then xmp", {Exif(), Xmp()}, {Exif(), Xmp()}, {Xmp()}, {"eXIf", "iTXt"}, {}},
        {"profile in three chunks", kIcc, kIcc, kIcc, {"iCCP"}, {}},
        {"iptc", {Iptc()}, {Iptc()}, {Iptc()}, {}, {}},
        {"comment", {Comment()}, {Comment()}, {Comment()}, {}, {}},
        {"none", {}, {}, {}, {}, {}},
        {"malformed profile",
         {Exif(), brokenIcc[0], brokenIcc[1]},
         {Exif()},
         {},
         {"eXIf"},
         {"ICC profile"}},
        {"all, shuffled",
         mixed,
         {Exif(), Xmp(), kIcc[0], kIcc[1], kIcc[2], Iptc(), Comment()},
         {Xmp(), kIcc[0], kIcc[1], kIcc[2], Iptc(), Comment()},
         {"iCCP", "eXIf", "iTXt"},
         {}},
    };
}

class Metadata : public testing::Test {
protected:
    Metadata() { loader.SetReplace(rastra::Replace::Yes); }
    fixtures::TempFolder folder;
    rastra::SimpleImageLoader loader;
};

TEST_F(Metadata, OutputsKeepTheSegmentsTheChoiceAsksFor) {
    for (const Layout& layout : Layouts()) {
        SCOPED_TRACE(layout.name);
        const std::string source = folder.Path("source.jpg");
        fixtures::WriteFile(source, fixtures::EncodeJpeg(32, 24, 3, layout.source));
        rastra::GDIImage picture;
        ASSERT_TRUE(loader.Load(source, picture, rastra::ffJPEG, true));
        // The first APP1 stays what it always was, whatever follows it.
        rastra::ByteBuffer app1;
        loader.GetApp1(app1);
        const auto firstApp1 = std::find_if(layout.source.begin(), layout.source.end(),
                                            [](const Marker& m) { return m.code == 0xE1; });
        EXPECT_EQ(app1, firstApp1 == layout.source.end() ? Bytes{} : firstApp1->payload);
        const rastra::PictureMetadata metadata = loader.Metadata();

        rastra::MetadataChoice noExif;
        noExif.exif = false;
        const struct {
            const char* what;
            rastra::MetadataChoice choice;
            std::vector<Marker> expected;
        } choices[] = {{"everything", {}, layout.kept},
                       {"--no-exif", noExif, layout.withoutExif},
                       {"--strip", rastra::MetadataChoice::Nothing(), {}}};
        for (const auto& c : choices) {
            SCOPED_TRACE(c.what);
            std::vector<std::string> leftOut;
            auto jpeg = rastra::JpegSegmentsFor(metadata, c.choice, leftOut);
            auto png = rastra::PngChunksFor(metadata, c.choice, leftOut);
            loader.SetOutputMetadata(jpeg, png);
            ASSERT_TRUE(picture.ConvertFormat(rastra::ifRGB));
            ASSERT_TRUE(loader.Save(folder.Path("out.jpg"), picture, rastra::ffJPEG, 90, false));
            const auto written = SegmentsAfterApp0(fixtures::ReadFile(folder.Path("out.jpg")));
            EXPECT_TRUE(Same(written, c.expected))
                << Names(written) << "against " << Names(c.expected);

            ASSERT_TRUE(loader.Save(folder.Path("out.png"), picture, rastra::ffPNG, 100, false));
            std::vector<std::string> types;
            for (const auto& chunk :
                 fixtures::PngChunks(fixtures::ReadFile(folder.Path("out.png")))) {
                if (chunk.type == "iCCP") {
                    EXPECT_EQ(Bytes(chunk.data.begin(), chunk.data.begin() + 13),
                              Prefixed("ICC profile\0\0", 13, {}));
                    EXPECT_EQ(Inflated(Bytes(chunk.data.begin() + 13, chunk.data.end())), kProfile);
                } else if (chunk.type == "eXIf") {
                    EXPECT_EQ(chunk.data, Bytes(kExif.begin() + 6, kExif.end()));
                } else if (chunk.type == "iTXt") {
                    const std::size_t header = sizeof "http://ns.adobe.com/xap/1.0/";
                    EXPECT_EQ(chunk.data, Prefixed("XML:com.adobe.xmp\0\0\0\0\0", 22,
                                                   Bytes(kXmp.begin() + header, kXmp.end())));
                } else if (chunk.type == "IHDR" || chunk.type == "IDAT" || chunk.type == "IEND") {
                    continue;
                }
                types.push_back(chunk.type);
            }
            const bool all = c.choice.otherApp1;
            std::vector<std::string> expectedTypes;
            for (const std::string& t : layout.pngKept) {
                if (all && (t != "eXIf" || c.choice.exif)) {
                    expectedTypes.push_back(t);
                }
            }
            EXPECT_EQ(types, expectedTypes);
            EXPECT_EQ(leftOut, all ? layout.leftOut : std::vector<std::string>{});
        }
    }
}

TEST_F(Metadata, AResizedPictureGetsItsNewSizeAndLosesTheThumbnail) {
    const Bytes exif = testkit::ExifPayload(4000, 3000, 8);
    ASSERT_GT(testkit::ReadExifFacts(exif).thumbnailBytes, 0u);
    rastra::PictureMetadata metadata;
    metadata.segments = {{rastra::kMarkerApp1, exif}};
    rastra::MetadataChoice resized;
    resized.resizedWidth = 640;
    resized.resizedHeight = 70000; // wider than the SHORT the source used
    std::vector<std::string> leftOut;
    const auto jpeg = rastra::JpegSegmentsFor(metadata, resized, leftOut);
    ASSERT_EQ(jpeg.size(), 1u);
    const testkit::ExifFacts facts = testkit::ReadExifFacts(jpeg[0].payload);
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 70000);
    EXPECT_EQ(facts.orientation, 8);
    EXPECT_EQ(facts.thumbnailBytes, 0u);
    const auto png = rastra::PngChunksFor(metadata, resized, leftOut);
    ASSERT_EQ(png.size(), 1u);
    EXPECT_EQ(Prefixed("Exif\0\0", 6, png[0].data), jpeg[0].payload);
    EXPECT_TRUE(leftOut.empty());
}

TEST_F(Metadata, MalformedBlocksAreLeftOutAndNamed) {
    Bytes badExif = kExif;
    badExif[6] = 'X'; // no TIFF byte order
    Bytes badXmp = kXmp;
    badXmp.push_back(0xC3); // a UTF-8 sequence cut short
    Bytes badSize = kProfile;
    badSize[3] ^= 1; // the header's size no longer matches
    std::vector<rastra::JpegSegment> segments = {{0xE1, badExif}, {0xE1, badXmp}};
    for (const Marker& m : testkit::IccChunks(badSize, 2)) {
        segments.push_back({m.code, m.payload});
    }
    std::vector<std::string> leftOut;
    EXPECT_TRUE(rastra::JpegSegmentsFor({segments, false}, {}, leftOut).empty());
    EXPECT_EQ(leftOut, (std::vector<std::string>{"EXIF block", "XMP packet", "ICC profile"}));
}

TEST_F(Metadata, AGreyPictureMakesAOneComponentJpegAndAGreyPng) {
    rastra::SimpleImage grey;
    fixtures::MakePicture(grey, 9, 7, rastra::ifGray, rastra::orTopDown);
    loader.SetOutputMetadata({}, {});
    ASSERT_TRUE(loader.Save(folder.Path("g.jpg"), grey, rastra::ffJPEG, 90, false));
    for (const auto& s : fixtures::JpegSegments(fixtures::ReadFile(folder.Path("g.jpg")))) {
        if (s.marker == 0xC0) {
            EXPECT_EQ(s.payload[5], 1); // components
        }
    }
    ASSERT_TRUE(loader.Save(folder.Path("g.png"), grey, rastra::ffPNG, 100, false));
    EXPECT_EQ(fixtures::PngChunks(fixtures::ReadFile(folder.Path("g.png"))).front().data[9], 0);
}

} // namespace
