#include <gtest/gtest.h>

#include <zlib.h>

#include "file_fixtures.h"
#include "imagefiles/image_loader.h"
#include "picture_helpers.h"

namespace {

using fixtures::Bytes;

Bytes Sequence(std::size_t count, int start) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<unsigned char>(start + 13 * i);
    }
    return bytes;
}

Bytes StoredRow(const rastra::Image& image, int i, std::size_t bytes) {
    return Bytes(image.m_ppRows[i], image.m_ppRows[i] + bytes);
}

class PngFiles : public testing::Test {
protected:
    PngFiles() { loader.SetReplace(rastra::Replace::Yes); }
    std::string Put(const std::string& name, const Bytes& bytes) {
        fixtures::WriteFile(folder.Path(name), bytes);
        return folder.Path(name);
    }
    fixtures::TempFolder folder;
    rastra::SimpleImageLoader loader;
};

TEST_F(PngFiles, ReadsGreyAndRgbBottomUp) {
    const struct {
        int colourType, format, channels;
    } cases[] = {{2, rastra::ifRGB, 3}, {0, rastra::ifGray, 1}};
    for (const auto& c : cases) {
        const int width = 3, height = 2;
        const Bytes rows = Sequence(static_cast<std::size_t>(width * height * c.channels), 5);
        rastra::GDIImage image;
        ASSERT_TRUE(
            loader.Load(Put("a.png", fixtures::EncodePng(width, height, c.colourType, 8, rows)),
                        image, rastra::ffPNG, false));
        EXPECT_EQ(image.m_nFormat, c.format);
        EXPECT_EQ(image.m_nSampleType, rastra::st8);
        EXPECT_EQ(image.m_nOrientation, rastra::orBottomUp);
        const std::size_t rowBytes = static_cast<std::size_t>(width * c.channels);
        // Row 0 holds the file's last row.
        EXPECT_EQ(StoredRow(image, 0, rowBytes), Bytes(rows.begin() + rowBytes, rows.end()));
        EXPECT_EQ(StoredRow(image, 1, rowBytes), Bytes(rows.begin(), rows.begin() + rowBytes));
    }
}

TEST_F(PngFiles, SixteenBitAndAlphaReadIntoASimpleImageOnly) {
    // 16-bit samples are big-endian in the file and little-endian in memory.
    const Bytes rows = Sequence(2 * 1 * 3 * 2, 1);
    const std::string wide = Put("w.png", fixtures::EncodePng(2, 1, 2, 16, rows));
    rastra::SimpleImage image;
    ASSERT_TRUE(loader.Load(wide, image, rastra::ffPNG, false));
    EXPECT_EQ(image.m_nSampleType, rastra::st16);
    Bytes swapped = rows;
    for (std::size_t i = 0; i < swapped.size(); i += 2) {
        std::swap(swapped[i], swapped[i + 1]);
    }
    EXPECT_EQ(StoredRow(image, 0, 12), swapped);

    const std::string alpha = Put("a.png", fixtures::EncodePng(2, 2, 6, 8, Sequence(16, 2)));
    ASSERT_TRUE(loader.Load(alpha, image, rastra::ffPNG, false));
    EXPECT_EQ(image.m_nFormat, rastra::ifRGBA);

    rastra::GDIImage gdi;
    EXPECT_FALSE(loader.Load(wide, gdi, rastra::ffPNG, false));
    EXPECT_FALSE(loader.Load(alpha, gdi, rastra::ffPNG, false));
}

// IHDR patched to 60000 x 60000 with a matching CRC, on a 4 x 4 file.
Bytes HugeHeader() {
    Bytes file = fixtures::EncodePng(4, 4, 2, 8, Bytes(48, 7));
    for (int offset : {16, 20}) {
        file[offset] = 0;
        file[offset + 1] = 0;
        file[offset + 2] = 60000 >> 8;
        file[offset + 3] = 60000 & 0xFF;
    }
    const uLong crc = crc32(0, file.data() + 12, 17);
    for (int i = 0; i < 4; ++i) {
        file[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
    }
    return file;
}

Bytes CorruptIdat() {
    Bytes file = fixtures::EncodePng(8, 8, 2, 8, Sequence(192, 3));
    file[8 + 25 + 8 + 2] ^= 0xFF; // a byte inside the first IDAT's data
    return file;
}

Bytes Half(Bytes file) {
    file.resize(file.size() / 2);
    return file;
}

TEST_F(PngFiles, BadAndUnsupportedFilesFailLeavingThePicture) {
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"palette", fixtures::EncodePng(4, 4, 3, 8, Bytes(16, 1))},
        {"grey_4_bit", fixtures::EncodePng(4, 4, 0, 4, Bytes(8, 0x12))},
        {"grey_alpha", fixtures::EncodePng(4, 4, 4, 8, Bytes(32, 1))},
        {"truncated", Half(fixtures::EncodePng(16, 16, 2, 8, Sequence(768, 1)))},
        {"corrupt_idat", CorruptIdat()},
        {"huge_header", HugeHeader()},
        {"empty", {}},
        {"signature_only", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
        {"jpeg_data", fixtures::EncodeJpeg(8, 8, 3)},
    };
    for (const auto& c : cases) {
        rastra::GDIImage image;
        EXPECT_FALSE(loader.Load(Put("bad.png", c.file), image, rastra::ffByName, false)) << c.name;
        // Nothing reached Create: the target keeps its 1 x 1 picture.
        EXPECT_TRUE(image.IsValid()) << c.name;
        EXPECT_EQ(image.m_nWidth, 1) << c.name;
    }
}

TEST_F(PngFiles, WrittenFileHasOnlyCriticalChunksAndReadsBack) {
    const struct { int format, colourType; } cases[] = {{rastra::ifRGB, 2}, {rastra::ifGray, 0}};
    for (const auto& c : cases) {
        rastra::GDIImage image, back;
        fixtures::MakePicture(image, 7, 5, c.format, rastra::orBottomUp);
        const std::string path = folder.Path("out.png");
        ASSERT_TRUE(loader.Save(path, image, rastra::ffPNG, 100, false));
        const auto chunks = fixtures::PngChunks(fixtures::ReadFile(path));
        ASSERT_GE(chunks.size(), 3u);
        EXPECT_EQ(chunks.front().type, "IHDR");
        EXPECT_EQ(chunks.back().type, "IEND");
        for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].type, "IDAT");
        }
        EXPECT_EQ(chunks.front().data, (Bytes{0, 0, 0, 7, 0, 0, 0, 5, 8,
                                              static_cast<unsigned char>(c.colourType), 0, 0, 0}));
        ASSERT_TRUE(loader.Load(path, back, rastra::ffPNG, false));
        EXPECT_EQ(back.m_nFormat, c.format);
        EXPECT_EQ(fixtures::LinesFromTop(back), fixtures::LinesFromTop(image));
    }
}

TEST_F(PngFiles, SixteenBitWriteSwapsSamplesBackToBigEndian) {
    rastra::SimpleImage image, back;
    fixtures::MakePicture(image, 3, 2, rastra::ifRGB, rastra::orBottomUp, rastra::st16);
    ASSERT_TRUE(loader.Save(folder.Path("w.png"), image, rastra::ffPNG, 100, false));
    ASSERT_TRUE(loader.Load(folder.Path("w.png"), back, rastra::ffPNG, false));
    EXPECT_EQ(back.m_nSampleType, rastra::st16);
    EXPECT_EQ(fixtures::LinesFromTop(back), fixtures::LinesFromTop(image));
    EXPECT_EQ(fixtures::PngChunks(fixtures::ReadFile(folder.Path("w.png"))).front().data[8], 16);
}

TEST_F(PngFiles, TopDownAndBottomUpPicturesGiveIdenticalFiles) {
    rastra::GDIImage bottomUp, topDown;
    fixtures::MakePicture(bottomUp, 9, 6, rastra::ifRGB, rastra::orBottomUp);
    fixtures::MakePicture(topDown, 9, 6, rastra::ifRGB, rastra::orTopDown);
    ASSERT_TRUE(loader.Save(folder.Path("bu.png"), bottomUp, rastra::ffPNG, 100, false));
    ASSERT_TRUE(loader.Save(folder.Path("td.png"), topDown, rastra::ffPNG, 100, false));
    EXPECT_EQ(fixtures::ReadFile(folder.Path("bu.png")), fixtures::ReadFile(folder.Path("td.png")));
}

TEST_F(PngFiles, UnmappedPicturesCreateNoFile) {
    rastra::GDIImage bgr;
    fixtures::MakePicture(bgr, 4, 4, rastra::ifBGR, rastra::orTopDown);
    rastra::SimpleImage wide;
    wide.Create(4, 4, rastra::ifRGB, rastra::st32a, rastra::orBottomUp);
    EXPECT_FALSE(loader.Save(folder.Path("a.png"), bgr, rastra::ffPNG, 100, false));
    EXPECT_FALSE(loader.Save(folder.Path("b.png"), wide, rastra::ffPNG, 100, false));
    EXPECT_TRUE(folder.Entries().empty());
}

} // namespace
