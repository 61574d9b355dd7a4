// The fast PNG writer: its band-joined zlib stream against zlib's own
// inflate, its files against libpng's reading, and its sizes against libpng
// at zlib's level 9.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <zlib.h>

#include "file_fixtures.h"
#include "imagefiles/deflate_bands.h"
#include "imagefiles/image_loader.h"
#include "picture_helpers.h"

namespace {

using fixtures::Bytes;

Bytes Inflate(const Bytes& packed, std::size_t expected) {
    Bytes out(expected + 1);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, packed.data(), static_cast<uLong>(packed.size())),
              Z_OK);
    out.resize(size);
    return out;
}

// Kinds of data that give libdeflate stored, fixed and dynamic blocks ending
// at many different bit positions:
// long runs, text-like repeats, noise it stores, and a smooth ramp.
Bytes Data(int kind, std::size_t size) {
    Bytes data(size);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        switch (kind) {
        case 0:
            data[i] = i % 100000 < 99000 ? 0 : static_cast<unsigned char>(state >> 24);
            break;
        case 1:
            data[i] = static_cast<unsigned char>("the bands join into one stream "[i % 31]);
            break;
        case 2:
            data[i] = static_cast<unsigned char>(state >> 24);
            break;
        default:
            data[i] = static_cast<unsigned char>((i / 7 + (state >> 30)) & 0xFF);
            break;
        }
    }
    return data;
}

TEST(DeflateBands, BandsJoinIntoOneStreamThatZlibInflates) {
    const std::size_t band = rastra::kDeflateBandBytes;
    const struct {
        std::size_t size;
        int level;
    } cases[] = {{1, 6},         {band - 1, 1},       {band, 6},          {band + 1, 0},
                 {band + 1, 12}, {3 * band + 777, 1}, {3 * band + 777, 6}};
    for (const auto& c : cases) {
        for (int kind = 0; kind < 4; ++kind) {
            if (c.level == 12 && kind == 2) {
                continue; // near-optimal parsing of noise costs seconds and adds nothing
            }
            const Bytes data = Data(kind, c.size);
            Bytes one, four;
            ASSERT_TRUE(rastra::DeflateInBands(data.data(), data.size(), c.level, 1, one));
            ASSERT_TRUE(rastra::DeflateInBands(data.data(), data.size(), c.level, 4, four));
            EXPECT_EQ(Inflate(one, data.size()), data)
                << "size " << c.size << " level " << c.level << " kind " << kind;
            // The split into bands does not depend on the thread count.
            EXPECT_EQ(one, four) << "size " << c.size << " level " << c.level << " kind " << kind;
        }
    }
}

TEST(DeflateBands, ProgressRisesToTheWholeOnTheCallingThread) {
    const Bytes data = Data(3, 4 * rastra::kDeflateBandBytes + 1);
    struct Seen {
        std::vector<int> permille;
        std::thread::id thread;
        bool otherThread = false;
    } seen{{}, std::this_thread::get_id()};
    Bytes packed;
    ASSERT_TRUE(rastra::DeflateInBands(
        data.data(), data.size(), 1, 3, packed,
        [](void* handle, int permille) {
            auto* s = static_cast<Seen*>(handle);
            s->permille.push_back(permille);
            s->otherThread = s->otherThread || std::this_thread::get_id() != s->thread;
        },
        &seen));
    ASSERT_FALSE(seen.permille.empty());
    EXPECT_EQ(seen.permille.back(), 1000);
    EXPECT_TRUE(std::is_sorted(seen.permille.begin(), seen.permille.end()));
    EXPECT_FALSE(seen.otherThread);
}

class FastPng : public testing::Test {
protected:
    FastPng() { loader.SetReplace(rastra::Replace::Yes); }
    fixtures::TempFolder folder;
    rastra::SimpleImageLoader loader;
};

TEST_F(FastPng, FilesDecodeThroughLibpngToTheWrittenPixels) {
    const struct {
        int width, height, format, sampleType;
    } pictures[] = {
        {1, 1, rastra::ifRGB, rastra::st8},        {1, 1, rastra::ifGray, rastra::st8},
        {3, 1, rastra::ifRGB, rastra::st8},        {1, 4, rastra::ifGray, rastra::st8},
        {31, 17, rastra::ifRGB, rastra::st8},      {31, 17, rastra::ifGray, rastra::st8},
        {13, 5, rastra::ifRGBA, rastra::st8},      {7, 3, rastra::ifRGB, rastra::st16},
        {1001, 999, rastra::ifRGB, rastra::st8}, // more than one band
        {2049, 1031, rastra::ifGray, rastra::st8},
    };
    for (const auto& p : pictures) {
        for (int compression : {0, 1, 6, 9}) {
            if (compression == 9 && p.width > 100) {
                continue;
            }
            for (int threads : {1, 3}) {
                rastra::SimpleImage image, back;
                fixtures::MakePicture(image, p.width, p.height, p.format, rastra::orBottomUp,
                                      p.sampleType);
                rastra::PngWriteSettings settings;
                settings.compression = compression;
                settings.threads = threads;
                loader.SetPngSettings(settings);
                const std::string path = folder.Path("out.png");
                const std::string what = std::to_string(p.width) + "x" + std::to_string(p.height) +
                                         " format " + std::to_string(p.format) + " setting " +
                                         std::to_string(compression);
                ASSERT_TRUE(loader.Save(path, image, rastra::ffPNG, 100, false)) << what;
                ASSERT_TRUE(loader.Load(path, back, rastra::ffPNG, false)) << what;
                EXPECT_EQ(back.m_nFormat, p.format) << what;
                EXPECT_EQ(back.m_nSampleType, p.sampleType) << what;
                EXPECT_EQ(fixtures::LinesFromTop(back), fixtures::LinesFromTop(image)) << what;
            }
        }
    }
}

// A photograph's statistics in miniature: smooth shading, a few hard edges
// and a little sensor noise.
Bytes PhotoLikeRows(int width, int height) {
    Bytes rows(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t state = 7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double shade = 0.5 + 0.25 * std::sin(x * 0.011) * std::cos(y * 0.017);
            const bool disc = (x - 300) * (x - 300) + (y - 250) * (y - 250) < 150 * 150;
            for (int c = 0; c < 3; ++c) {
                state = state * 1103515245u + 12345u;
                const int noise = static_cast<int>(state >> 29) - 4;
                double v = 255 * shade * (0.7 + 0.15 * c) + (disc ? 60 - 30 * c : 0) + noise;
                v = v < 0 ? 0 : v > 255 ? 255 : v;
                rows[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<unsigned char>(v);
            }
        }
    }
    return rows;
}

// A chart of two textures: fine vertical bars, which the line above predicts exactly, and
// a shaded ramp with a little noise, which the pixel to the left predicts best. The middle
// sixth of the lines has one, the rest the other (barsInTheMiddle says which).
Bytes ChartRows(int width, int height, bool barsInTheMiddle) {
    Bytes rows(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t state = 3;
    for (int y = 0; y < height; ++y) {
        const bool middle = y >= height * 5 / 12 && y < height * 7 / 12;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                state = state * 1103515245u + 12345u;
                const int bar = (x / 3 + c) % 4 < 2 ? 200 : 40;
                const int ramp = x * 255 / width + static_cast<int>(state >> 30);
                rows[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<unsigned char>(middle == barsInTheMiddle ? bar : ramp);
            }
        }
    }
    return rows;
}

// Small pictures, each one band: the filter is chosen from enough of the picture to suit
// all of it.
TEST_F(FastPng, SmallPicturesStandAgainstLibpngAtLevelNine) {
    for (const bool barsInTheMiddle : {true, false}) {
        for (const int side : {64, 128, 256}) {
            const std::string what = std::to_string(side) + (barsInTheMiddle ? " bars" : " ramp");
            const Bytes rows = ChartRows(side, side, barsInTheMiddle);
            rastra::SimpleImage chart;
            chart.Create(side, side, rastra::ifRGB, rastra::st8, rastra::orTopDown);
            for (int y = 0; y < side; ++y) {
                std::copy_n(rows.data() + static_cast<std::size_t>(y) * side * 3, side * 3,
                            chart.m_ppRows[y]);
            }
            const std::size_t libpng = fixtures::EncodePng(side, side, 2, 8, rows, 9).size();
            loader.SetPngSettings(rastra::PngWriteSettings{});
            ASSERT_TRUE(loader.Save(folder.Path("c.png"), chart, rastra::ffPNG, 100, false));
            const std::size_t byDefault = fixtures::ReadFile(folder.Path("c.png")).size();
            EXPECT_LE(byDefault * 100, libpng * 102)
                << what << ": " << byDefault << " against " << libpng;
        }
    }
}

// What the program writes: a photograph decoded from a JPEG file.
TEST_F(FastPng, SizesStandAgainstLibpngAtLevelNine) {
    const int width = 800, height = 600;
    const Bytes rows = PhotoLikeRows(width, height);
    rastra::SimpleImage photo, decoded;
    photo.Create(width, height, rastra::ifRGB, rastra::st8, rastra::orTopDown);
    for (int y = 0; y < height; ++y) {
        std::copy_n(rows.data() + static_cast<std::size_t>(y) * width * 3, width * 3,
                    photo.m_ppRows[y]);
    }
    ASSERT_TRUE(loader.Save(folder.Path("p.jpg"), photo, rastra::ffJPEG, 60, false));
    ASSERT_TRUE(loader.Load(folder.Path("p.jpg"), decoded, rastra::ffJPEG, false));
    Bytes decodedRows;
    for (const auto& line : fixtures::LinesFromTop(decoded)) {
        decodedRows.insert(decodedRows.end(), line.begin(), line.end());
    }
    const std::size_t libpng = fixtures::EncodePng(width, height, 2, 8, decodedRows, 9).size();
    auto sizeAt = [&](int compression) {
        rastra::PngWriteSettings settings;
        settings.compression = compression;
        settings.threads = 2;
        loader.SetPngSettings(settings);
        EXPECT_TRUE(loader.Save(folder.Path("p.png"), decoded, rastra::ffPNG, 100, false));
        return fixtures::ReadFile(folder.Path("p.png")).size();
    };
    const std::size_t byDefault = sizeAt(rastra::kPngCompressionDefault);
    const std::size_t smallest = sizeAt(rastra::kPngCompressionSmallest);
    EXPECT_LE(byDefault * 100, libpng * 102) << byDefault << " against " << libpng;
    EXPECT_LE(smallest, libpng) << smallest << " against " << libpng;
    EXPECT_LE(smallest, byDefault);
}

} // namespace
