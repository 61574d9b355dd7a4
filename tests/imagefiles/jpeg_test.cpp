#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "file_fixtures.h"
#include "imagefiles/image_loader.h"
#include "picture_helpers.h"

namespace {

using fixtures::Bytes;

Bytes Payload(std::string_view head, std::size_t extra) {
    Bytes payload(head.begin(), head.end());
    for (std::size_t i = 0; i < extra; ++i) {
        payload.push_back(static_cast<unsigned char>(i * 7 + 3));
    }
    return payload;
}

const Bytes kExif = Payload(std::string_view("Exif\0\0MM\0*", 10), 300);
const Bytes kXmp = Payload(std::string_view("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41), 0);

// Markers in file order, runs of one marker (two DQT, four DHT) counted once.
std::vector<int> MarkerOrder(const Bytes& file) {
    std::vector<int> order;
    for (const fixtures::Segment& segment : fixtures::JpegSegments(file)) {
        if (order.empty() || order.back() != segment.marker) {
            order.push_back(segment.marker);
        }
    }
    return order;
}

std::vector<Bytes> App1Payloads(const Bytes& file) {
    std::vector<Bytes> found;
    for (const fixtures::Segment& segment : fixtures::JpegSegments(file)) {
        if (segment.marker == 0xE1) {
            found.push_back(segment.payload);
        }
    }
    return found;
}

class JpegFiles : public testing::Test {
protected:
    std::string Put(const std::string& name, const Bytes& bytes) {
        fixtures::WriteFile(folder.Path(name), bytes);
        return folder.Path(name);
    }
    fixtures::TempFolder folder;
    rastra::SimpleImageLoader loader;
};

TEST_F(JpegFiles, ReadGivesLibjpegPixelsBottomUp) {
    const Bytes file = fixtures::EncodeJpeg(21, 13, 3);
    rastra::GDIImage image;
    ASSERT_TRUE(loader.Load(Put("a.jpg", file), image, rastra::ffJPEG, false));
    EXPECT_EQ(image.m_nFormat, rastra::ifRGB);
    EXPECT_EQ(image.m_nSampleType, rastra::st8);
    EXPECT_EQ(image.m_nOrientation, rastra::orBottomUp);
    EXPECT_EQ(fixtures::LinesFromTop(image), fixtures::DecodeJpegRgb(file));
}

TEST_F(JpegFiles, GreyFileReadsAsThreeEqualChannels) {
    const Bytes file = fixtures::EncodeJpeg(9, 7, 1);
    rastra::GDIImage image;
    ASSERT_TRUE(loader.Load(Put("g.jpg", file), image, rastra::ffJPEG, false));
    EXPECT_EQ(image.m_nFormat, rastra::ifRGB);
    const auto lines = fixtures::LinesFromTop(image);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            EXPECT_EQ(lines[y][3 * x], lines[y][3 * x + 1]);
            EXPECT_EQ(lines[y][3 * x], lines[y][3 * x + 2]);
        }
    }
    EXPECT_EQ(lines, fixtures::DecodeJpegRgb(file));
}

TEST_F(JpegFiles, CaptureKeepsTheFirstApp1AndSaveWritesItBackAfterTheJfifHeader) {
    const std::string source =
        Put("src.jpg", fixtures::EncodeJpeg(16, 16, 3, {{0xE1, kExif}, {0xE1, kXmp}}));
    rastra::GDIImage image;
    ASSERT_TRUE(loader.Load(source, image, rastra::ffByName, true));
    rastra::ByteBuffer app1;
    loader.GetApp1(app1);
    EXPECT_EQ(app1, kExif);

    rastra::SimpleImageLoader saver;
    saver.SetApp1(app1);
    ASSERT_TRUE(saver.Save(folder.Path("out.jpg"), image, rastra::ffJPEG, 85, true));
    EXPECT_EQ(saver.m_vApp1, kExif);
    const Bytes out = fixtures::ReadFile(folder.Path("out.jpg"));
    EXPECT_EQ(MarkerOrder(out), (std::vector<int>{0xD8, 0xE0, 0xE1, 0xDB, 0xC0, 0xC4, 0xDA, 0xD9}));
    EXPECT_EQ(App1Payloads(out), std::vector<Bytes>{kExif});
    // JFIF 1.01, density unit 0, density 1 x 1.
    const auto segments = fixtures::JpegSegments(out);
    EXPECT_EQ(segments[1].payload, (Bytes{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    // The segment right after APP0, byte for byte: marker, length, payload.
    Bytes segment = {0xFF, 0xE1, static_cast<unsigned char>((kExif.size() + 2) >> 8),
                     static_cast<unsigned char>(kExif.size() + 2)};
    segment.insert(segment.end(), kExif.begin(), kExif.end());
    EXPECT_EQ(Bytes(out.begin() + 20, out.begin() + 20 + segment.size()), segment);
}

TEST_F(JpegFiles, NoApp1WrittenUnlessAskedAndPresent) {
    const std::string plain = Put("plain.jpg", fixtures::EncodeJpeg(8, 8, 3));
    const std::string withExif = Put("exif.jpg", fixtures::EncodeJpeg(8, 8, 3, {{0xE1, kExif}}));
    rastra::GDIImage image;
    rastra::ByteBuffer app1 = {1, 2, 3};

    ASSERT_TRUE(loader.Load(plain, image, rastra::ffJPEG, true));
    loader.GetApp1(app1);
    EXPECT_TRUE(app1.empty());
    ASSERT_TRUE(loader.Save(folder.Path("a.jpg"), image, rastra::ffJPEG, 90, true));

    ASSERT_TRUE(loader.Load(withExif, image, rastra::ffJPEG, false));
    loader.GetApp1(app1);
    EXPECT_TRUE(app1.empty());

    ASSERT_TRUE(loader.Load(withExif, image, rastra::ffJPEG, true));
    ASSERT_EQ(loader.m_vApp1, kExif);
    ASSERT_TRUE(loader.Save(folder.Path("b.jpg"), image, rastra::ffJPEG, 90, false));

    for (const char* name : {"a.jpg", "b.jpg"}) {
        EXPECT_TRUE(App1Payloads(fixtures::ReadFile(folder.Path(name))).empty()) << name;
    }
}

TEST_F(JpegFiles, LargestApp1IsWrittenAndALargerOneRefusedWithoutAFile) {
    rastra::GDIImage image;
    fixtures::MakePicture(image, 8, 8, rastra::ifRGB, rastra::orBottomUp);
    const Bytes largest = Payload("Exif", 65533 - 4);
    loader.SetApp1(largest);
    ASSERT_TRUE(loader.Save(folder.Path("big.jpg"), image, rastra::ffJPEG, 90, true));
    EXPECT_EQ(App1Payloads(fixtures::ReadFile(folder.Path("big.jpg"))),
              std::vector<Bytes>{largest});

    loader.SetApp1(Payload("Exif", 65534 - 4));
    EXPECT_FALSE(loader.Save(folder.Path("bigger.jpg"), image, rastra::ffJPEG, 90, true));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"big.jpg"});
}

TEST_F(JpegFiles, QualityIsClampedTo0To100WithZeroCountingAsOne) {
    rastra::GDIImage image;
    fixtures::MakePicture(image, 24, 16, rastra::ifRGB, rastra::orBottomUp);
    auto saved = [&](int quality) {
        const std::string path =
            folder.Path(std::string("q").append(std::to_string(quality)).append(".jpg"));
        EXPECT_TRUE(loader.Save(path, image, rastra::ffJPEG, quality, false));
        return fixtures::ReadFile(path);
    };
    const Bytes q1 = saved(1), q100 = saved(100);
    EXPECT_NE(q1, q100);
    EXPECT_EQ(saved(0), q1);
    EXPECT_EQ(saved(-20), q1);
    EXPECT_EQ(saved(150), q100);
}

TEST_F(JpegFiles, TopDownAndBottomUpPicturesGiveIdenticalFiles) {
    rastra::GDIImage bottomUp, topDown;
    fixtures::MakePicture(bottomUp, 19, 11, rastra::ifRGB, rastra::orBottomUp);
    fixtures::MakePicture(topDown, 19, 11, rastra::ifRGB, rastra::orTopDown);
    ASSERT_TRUE(loader.Save(folder.Path("bu.jpg"), bottomUp, rastra::ffJPEG, 75, false));
    ASSERT_TRUE(loader.Save(folder.Path("td.jpg"), topDown, rastra::ffJPEG, 75, false));
    const Bytes file = fixtures::ReadFile(folder.Path("bu.jpg"));
    EXPECT_EQ(file, fixtures::ReadFile(folder.Path("td.jpg")));
}

TEST_F(JpegFiles, TopLineIsWrittenFirst) {
    // A vertical ramp survives compression well enough to tell up from down.
    rastra::GDIImage ramp, back;
    ramp.Create(16, 16, rastra::ifRGB, rastra::st8, rastra::orBottomUp);
    for (int i = 0; i < 16; ++i) {
        std::fill_n(ramp.m_ppRows[i], 48, static_cast<unsigned char>(i * 16));
    }
    ASSERT_TRUE(loader.Save(folder.Path("ramp.jpg"), ramp, rastra::ffJPEG, 100, false));
    const auto decoded = fixtures::DecodeJpegRgb(fixtures::ReadFile(folder.Path("ramp.jpg")));
    ASSERT_EQ(decoded.size(), 16u);
    for (int y = 0; y < 16; ++y) {
        // Line y from the top is stored row 15 - y, value (15 - y) x 16.
        EXPECT_NEAR(decoded[y][24], (15 - y) * 16, 8) << y;
    }
}

TEST_F(JpegFiles, OnlyEightBitRgbIsWritten) {
    rastra::GDIImage bgr, grey;
    fixtures::MakePicture(bgr, 4, 4, rastra::ifBGR, rastra::orTopDown);
    grey.Create(4, 4, rastra::ifGray, rastra::st8, rastra::orBottomUp);
    rastra::SimpleImage wide;
    wide.Create(4, 4, rastra::ifRGB, rastra::st16, rastra::orBottomUp);
    for (const rastra::Image* image :
         {static_cast<rastra::Image*>(&bgr), static_cast<rastra::Image*>(&grey),
          static_cast<rastra::Image*>(&wide)}) {
        EXPECT_FALSE(loader.Save(folder.Path("out.jpg"), *image, rastra::ffJPEG, 90, false));
    }
    EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(JpegFiles, ScanCutInTheMiddleStillReads) {
    Bytes file = fixtures::EncodeJpeg(64, 64, 3);
    file.resize(file.size() * 2 / 3);
    rastra::GDIImage image;
    ASSERT_TRUE(loader.Load(Put("cut.jpg", file), image, rastra::ffJPEG, true));
    EXPECT_EQ(image.m_nWidth, 64);
    EXPECT_EQ(image.m_nHeight, 64);
}

// A frame header patched to 60000 x 60000 on a 16 x 16 file.
Bytes HugeFrame() {
    Bytes file = fixtures::EncodeJpeg(16, 16, 3);
    for (std::size_t i = 0; i + 8 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = file[i + 7] = 60000 >> 8;
            file[i + 6] = file[i + 8] = 60000 & 0xFF;
            break;
        }
    }
    return file;
}

Bytes Cut(Bytes file, std::size_t size) {
    file.resize(size);
    return file;
}

TEST_F(JpegFiles, BadFilesFailAndRefusedHeadersLeaveThePicture) {
    const Bytes png = fixtures::EncodePng(2, 2, 2, 8, Bytes(12, 9));
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"garbage", Bytes(500, 0x5A)},
        {"header_cut", Cut(fixtures::EncodeJpeg(16, 16, 3), 100)},
        {"soi_only", {0xFF, 0xD8}},
        {"cmyk", fixtures::EncodeJpeg(8, 8, 4)},
        {"huge_frame", HugeFrame()},
        {"png_data", png},
    };
    for (const auto& c : cases) {
        rastra::GDIImage image;
        rastra::SimpleImageLoader fresh;
        EXPECT_FALSE(fresh.Load(Put("bad.jpg", c.file), image, rastra::ffByName, true)) << c.name;
        EXPECT_TRUE(fresh.m_vApp1.empty()) << c.name;
        // Each is refused before the picture is re-created.
        EXPECT_TRUE(image.IsValid()) << c.name;
        EXPECT_EQ(image.m_nWidth, 1) << c.name;
    }
    rastra::GDIImage image;
    EXPECT_FALSE(loader.Load(folder.Path("absent.jpg"), image, rastra::ffJPEG, false));
}

TEST_F(JpegFiles, ConcurrentReadsOfGoodAndBadFilesEachGetTheirOwnResult) {
    // Every read has its own error exit, so failing reads in one thread never
    // jump into another.
    const std::string good = Put("good.jpg", fixtures::EncodeJpeg(32, 32, 3));
    const std::string bad = Put("bad.jpg", fixtures::EncodeJpeg(8, 8, 4));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                const bool readGood = (i + t) % 2 == 0;
                rastra::GDIImage image;
                rastra::SimpleImageLoader reader;
                const bool ok = reader.Load(readGood ? good : bad, image, rastra::ffJPEG, true);
                if (ok != readGood || (ok && image.m_nWidth != 32)) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
