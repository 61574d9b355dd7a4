#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "file_fixtures.h"
#include "imagefiles/image_loader.h"
#include "picture_helpers.h"

namespace {

using fixtures::Bytes;
using Rgb = std::array<unsigned char, 3>;

// A bitmap file byte by byte: headers, palette (B, G, R, 0 per entry), rows.
struct BmpLayout {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t colorsUsed = 0;
    std::vector<Rgb> palette;
    Bytes rows;
    std::uint32_t pixelOffset = 0; // 0: directly after the palette
    std::uint32_t infoSize = 40;
    std::uint32_t compression = 0;
};

Bytes BmpFile(const BmpLayout& layout) {
    Bytes file(14 + layout.infoSize, 0);
    file[0] = 'B';
    file[1] = 'M';
    fixtures::PutLE32(file, 10,
                      layout.pixelOffset != 0
                          ? layout.pixelOffset
                          : 54 + 4 * static_cast<std::uint32_t>(layout.palette.size()));
    fixtures::PutLE32(file, 14, layout.infoSize);
    fixtures::PutLE32(file, 18, static_cast<std::uint32_t>(layout.width));
    fixtures::PutLE32(file, 22, static_cast<std::uint32_t>(layout.height));
    fixtures::PutLE16(file, 26, 1);
    fixtures::PutLE16(file, 28, layout.bits);
    fixtures::PutLE32(file, 30, layout.compression);
    fixtures::PutLE32(file, 46, layout.colorsUsed);
    for (const Rgb& entry : layout.palette) {
        file.insert(file.end(), {entry[2], entry[1], entry[0], 0});
    }
    file.insert(file.end(), layout.rows.begin(), layout.rows.end());
    fixtures::PutLE32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

// Image rows in stored order (row 0 = bottom line), three bytes per pixel.
using Rows = std::vector<std::vector<unsigned char>>;

Rows StoredRows(const rastra::Image& image) {
    Rows rows;
    for (int i = 0; i < image.m_nHeight; ++i) {
        rows.emplace_back(image.m_ppRows[i], image.m_ppRows[i] + 3 * image.m_nWidth);
    }
    return rows;
}

std::vector<Rgb> Ramp16() {
    std::vector<Rgb> table;
    for (int i = 0; i < 16; ++i) {
        table.push_back({static_cast<unsigned char>(i * 16), static_cast<unsigned char>(i + 1),
                         static_cast<unsigned char>(255 - i)});
    }
    return table;
}

struct ReadCase {
    const char* name;
    BmpLayout layout;
    Rows expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

class BmpRead : public testing::TestWithParam<ReadCase> {};

TEST_P(BmpRead, GivesExactPixelsBottomUpInRgbOrder) {
    fixtures::TempFolder folder;
    const std::string path = folder.Path("in.bmp");
    fixtures::WriteFile(path, BmpFile(GetParam().layout));
    rastra::GDIImage image;
    rastra::SimpleImageLoader loader;
    ASSERT_TRUE(loader.Load(path, image, rastra::ffBMP, false));
    EXPECT_EQ(image.m_nFormat, rastra::ifRGB);
    EXPECT_EQ(image.m_nSampleType, rastra::st8);
    EXPECT_EQ(image.m_nOrientation, rastra::orBottomUp);
    EXPECT_EQ(image.m_nWidth, GetParam().layout.width);
    EXPECT_EQ(StoredRows(image), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, BmpRead,
    testing::Values(
        // 3 x 2: rows of 9 pixel bytes and 3 padding bytes, first file row = bottom line.
        ReadCase{"truecolour_3x2",
                 {3, 2, 24, 0, {}, {1,  2,  3,  4,  5,  6,  7,  8,  9,  0xEE, 0xEE, 0xEE,
                                    10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE}},
                 {{3, 2, 1, 6, 5, 4, 9, 8, 7}, {12, 11, 10, 15, 14, 13, 18, 17, 16}}},
        // Colours used 2: indices above 1 fall on the black part of the table.
        ReadCase{"indices_beyond_colours_used_are_black",
                 {4, 1, 8, 2, {{200, 10, 20}, {30, 220, 40}}, {0, 1, 2, 255}},
                 {{200, 10, 20, 30, 220, 40, 0, 0, 0, 0, 0, 0}}},
        // 10 pixels of 1 bit: the last two are the two top bits of the second byte.
        ReadCase{"one_bit_10_wide",
                 {10, 1, 1, 0, {{1, 2, 3}, {250, 251, 252}}, {0b10110010, 0b01111111, 0xFF, 0xFF}},
                 {{250, 251, 252, 1,   2,   3,   250, 251, 252, 250, 251, 252, 1,   2,   3,
                   1,   2,   3,   250, 251, 252, 1,   2,   3,   1,   2,   3,   250, 251, 252}}},
        // 5 pixels of 4 bits: the last is the high nibble of the third byte.
        ReadCase{"four_bit_5_wide",
                 {5, 1, 4, 0, Ramp16(), {0x12, 0x34, 0x5F, 0xFF}},
                 {{16, 2, 254, 32, 3, 253, 48, 4, 252, 64, 5, 251, 80, 6, 250}}},
        // The stored offset is wrong; the rows are taken right after the table.
        ReadCase{"palette_offset_ignored",
                 {2, 2, 8, 2, {{9, 8, 7}, {6, 5, 4}}, {0, 1, 0, 0, 1, 1, 0, 0}, 4000},
                 {{9, 8, 7, 6, 5, 4}, {6, 5, 4, 6, 5, 4}}},
        // The compression field is not consulted: the bytes are taken as raw rows.
        ReadCase{"rle_flag_read_as_raw",
                 {2, 1, 8, 2, {{9, 8, 7}, {6, 5, 4}}, {1, 0, 0, 0}, 0, 40, 1},
                 {{6, 5, 4, 9, 8, 7}}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Bytes file;
};

BmpLayout TrueColour(std::int32_t width, std::int32_t height, std::size_t rowBytes) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.rows.assign(rowBytes, 0x55);
    return layout;
}

BmpLayout Palette8(std::int32_t width, std::int32_t height, std::size_t rowBytes) {
    BmpLayout layout = TrueColour(width, height, 0);
    layout.bits = 8;
    layout.colorsUsed = 2;
    layout.palette = {{1, 1, 1}, {2, 2, 2}};
    layout.rows.assign(rowBytes, 1);
    return layout;
}

Bytes WithInfoSize(std::uint32_t size) {
    BmpLayout layout = TrueColour(1, 1, 4);
    layout.infoSize = size;
    return BmpFile(layout);
}

Bytes Modified(BmpLayout layout, void (*change)(BmpLayout&)) {
    change(layout);
    return BmpFile(layout);
}

Bytes Truncated(Bytes file, std::size_t drop) {
    file.resize(file.size() - drop);
    return file;
}

void PrintTo(const BadCase& c, std::ostream* out) {
    *out << c.name;
}

class BmpRejects : public testing::TestWithParam<BadCase> {};

// Every bad file gives false; a header refused before any pixel memory is
// allocated leaves the target picture as it was.
TEST_P(BmpRejects, ReturnsFalse) {
    fixtures::TempFolder folder;
    const std::string path = folder.Path("bad.bmp");
    fixtures::WriteFile(path, GetParam().file);
    rastra::GDIImage image;
    rastra::SimpleImageLoader loader;
    EXPECT_FALSE(loader.Load(path, image, rastra::ffBMP, false));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpRejects,
    testing::Values(
        BadCase{"empty", {}},
        BadCase{"file_header_only", Truncated(BmpFile(TrueColour(1, 1, 4)), 44)},
        BadCase{"short_info_header", Truncated(BmpFile(TrueColour(1, 1, 4)), 20)},
        BadCase{"signature",
                [] {
                    Bytes file = BmpFile(TrueColour(1, 1, 4));
                    file[1] = 'X';
                    return file;
                }()},
        BadCase{"info_header_108", WithInfoSize(108)},
        BadCase{"info_header_124", WithInfoSize(124)},
        BadCase{"truecolour_offset_58",
                Modified(TrueColour(1, 1, 4), [](BmpLayout& s) { s.pixelOffset = 58; })},
        BadCase{"bits_16", Modified(TrueColour(1, 1, 4), [](BmpLayout& s) { s.bits = 16; })},
        BadCase{"bits_32", Modified(TrueColour(1, 1, 4), [](BmpLayout& s) { s.bits = 32; })},
        BadCase{"bits_0", Modified(TrueColour(1, 1, 4), [](BmpLayout& s) { s.bits = 0; })},
        BadCase{"colours_used_300",
                Modified(Palette8(4, 1, 4), [](BmpLayout& s) { s.colorsUsed = 300; })},
        BadCase{"truecolour_row_missing", Truncated(BmpFile(TrueColour(3, 2, 24)), 12)},
        BadCase{"truecolour_row_short", Truncated(BmpFile(TrueColour(3, 2, 24)), 1)},
        BadCase{"palette_row_short", Truncated(BmpFile(Palette8(5, 3, 24)), 3)},
        BadCase{"top_down_height", BmpFile(TrueColour(2, -2, 16))},
        BadCase{"zero_width", BmpFile(TrueColour(0, 2, 8))},
        BadCase{"huge_truecolour", BmpFile(TrueColour(60000, 60000, 16))},
        BadCase{"huge_palette", BmpFile(Palette8(60000, 60000, 16))},
        BadCase{"huge_one_bit",
                Modified(TrueColour(2000000000, 2000000000, 16), [](BmpLayout& s) { s.bits = 1; })},
        BadCase{"jpeg_data", fixtures::EncodeJpeg(8, 8, 3)}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(BmpRejectsBeforeAllocating, ShortFileUnderTheSizeLimitKeepsTheTarget) {
    // 16000 x 16000 fits the pixel limit but the file holds one row: the
    // picture is never re-created, so the target keeps its 1 x 1 geometry.
    fixtures::TempFolder folder;
    for (const BmpLayout& layout :
         {TrueColour(16000, 16000, 48000), Palette8(16000, 16000, 16000)}) {
        const std::string path = folder.Path("short.bmp");
        fixtures::WriteFile(path, BmpFile(layout));
        rastra::GDIImage image;
        rastra::SimpleImageLoader loader;
        EXPECT_FALSE(loader.Load(path, image, rastra::ffBMP, false));
        EXPECT_TRUE(image.IsValid());
        EXPECT_EQ(image.m_nWidth, 1);
    }
}

TEST(BmpRead, MissingFileFails) {
    fixtures::TempFolder folder;
    rastra::GDIImage image;
    rastra::SimpleImageLoader loader;
    EXPECT_FALSE(loader.Load(folder.Path("absent.bmp"), image, rastra::ffBMP, false));
}

TEST(BmpWrite, ThreeByTwoGivesTheExactFile) {
    fixtures::TempFolder folder;
    rastra::GDIImage image;
    fixtures::MakePicture(image, 3, 2, rastra::ifRGB, rastra::orBottomUp);
    rastra::SimpleImageLoader loader;
    ASSERT_TRUE(loader.Save(folder.Path("out.bmp"), image, rastra::ffBMP, 100, false));

    Bytes expected(54, 0);
    expected[0] = 'B';
    expected[1] = 'M';
    fixtures::PutLE32(expected, 2, 78);
    fixtures::PutLE32(expected, 10, 54);
    fixtures::PutLE32(expected, 14, 40);
    fixtures::PutLE32(expected, 18, 3);
    fixtures::PutLE32(expected, 22, 2);
    fixtures::PutLE16(expected, 26, 1);
    fixtures::PutLE16(expected, 28, 24);
    for (int y = 1; y >= 0; --y) { // bottom line first
        for (int x = 0; x < 3; ++x) {
            for (int c = 2; c >= 0; --c) {
                expected.push_back(fixtures::Pattern(x, y, c));
            }
        }
        expected.insert(expected.end(), {0, 0, 0});
    }
    EXPECT_EQ(fixtures::ReadFile(folder.Path("out.bmp")), expected);
}

TEST(BmpWrite, BgrTopDownAndRgbBottomUpGiveTheSameFileAndReadBack) {
    fixtures::TempFolder folder;
    rastra::GDIImage bgr, rgb, back;
    fixtures::MakePicture(bgr, 5, 3, rastra::ifBGR, rastra::orTopDown);
    fixtures::MakePicture(rgb, 5, 3, rastra::ifRGB, rastra::orBottomUp);
    rastra::SimpleImageLoader loader;
    ASSERT_TRUE(loader.Save(folder.Path("bgr.bmp"), bgr, rastra::ffBMP, 100, false));
    ASSERT_TRUE(loader.Save(folder.Path("rgb.bmp"), rgb, rastra::ffBMP, 100, false));
    EXPECT_EQ(fixtures::ReadFile(folder.Path("bgr.bmp")),
              fixtures::ReadFile(folder.Path("rgb.bmp")));
    ASSERT_TRUE(loader.Load(folder.Path("bgr.bmp"), back, rastra::ffBMP, false));
    EXPECT_EQ(fixtures::LinesFromTop(back), fixtures::LinesFromTop(rgb));
}

TEST(BmpWrite, UnsupportedPicturesCreateNoFile) {
    fixtures::TempFolder folder;
    rastra::GDIImage grey;
    grey.Create(4, 4, rastra::ifGray, rastra::st8, rastra::orBottomUp);
    rastra::SimpleImage wide;
    wide.Create(4, 4, rastra::ifRGB, rastra::st16, rastra::orBottomUp);
    rastra::SimpleImage rgba;
    rgba.Create(4, 4, rastra::ifRGBA, rastra::st8, rastra::orBottomUp);
    rastra::SimpleImageLoader loader;
    for (const rastra::Image* image :
         {static_cast<rastra::Image*>(&grey), static_cast<rastra::Image*>(&wide),
          static_cast<rastra::Image*>(&rgba)}) {
        EXPECT_FALSE(loader.Save(folder.Path("out.bmp"), *image, rastra::ffBMP, 100, false));
    }
    EXPECT_TRUE(folder.Entries().empty());
}

} // namespace
