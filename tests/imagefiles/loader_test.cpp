#include <gtest/gtest.h>

#include "file_fixtures.h"
#include "imagefiles/image_loader.h"
#include "picture_helpers.h"

namespace {

using fixtures::Bytes;

TEST(FormatFromName, TakesTheExtensionOfTheLastBackslashPart) {
    const struct {
        const char* name;
        int format;
    } cases[] = {
        {"C:\\Pics\\a.b\\photo", rastra::ffByName},
        {"x.JPEG", rastra::ffJPEG},
        {"x.jpg", rastra::ffJPEG},
        {"x.jpeg", rastra::ffJPEG},
        {"x.Png", rastra::ffPNG},
        {"x.BMP", rastra::ffBMP},
        {"x.bmp.jpg", rastra::ffJPEG},
        {"ends.in.", rastra::ffByName},
        {"", rastra::ffByName},
        {"photo", rastra::ffByName},
        {"x.gif", rastra::ffByName},
        {"x.jpgx", rastra::ffByName},
        {"C:\\dir.png\\photo", rastra::ffByName},
        // Forward slashes do not separate: the extension runs on to the end.
        {"pics.png/photo", rastra::ffByName},
        {"/home/me/photo.png", rastra::ffPNG},
    };
    rastra::SimpleImageLoader loader;
    for (const auto& c : cases) {
        EXPECT_EQ(loader.FormatFromName(c.name), c.format) << c.name;
    }
}

TEST(Loader, EnumFormatsListsBmpJpegPng) {
    rastra::SimpleImageLoader loader;
    std::vector<int> seen;
    EXPECT_TRUE(loader.EnumFormats([&](int format) { seen.push_back(format); }));
    EXPECT_EQ(seen, (std::vector<int>{rastra::ffBMP, rastra::ffJPEG, rastra::ffPNG}));
    EXPECT_TRUE(loader.IsAvailable());
}

class LoaderFiles : public testing::Test {
protected:
    void SetUp() override {
        rastra::GDIImage picture;
        fixtures::MakePicture(picture, 6, 4, rastra::ifRGB, rastra::orBottomUp);
        rastra::SimpleImageLoader writer;
        ASSERT_TRUE(writer.Save(folder.Path("p.bmp"), picture, rastra::ffByName, 100, false));
        ASSERT_TRUE(writer.Save(folder.Path("p.png"), picture, rastra::ffByName, 100, false));
        fixtures::WriteFile(
            folder.Path("p.jpg"),
            fixtures::EncodeJpeg(6, 4, 3, {{0xE1, Bytes{'E', 'x', 'i', 'f', 0, 0}}}));
    }
    fixtures::TempFolder folder;
};

TEST_F(LoaderFiles, ByNameDispatchesOnTheExtension) {
    for (const char* name : {"p.bmp", "p.png", "p.jpg"}) {
        rastra::GDIImage image;
        rastra::SimpleImageLoader loader;
        EXPECT_TRUE(loader.Load(folder.Path(name), image, rastra::ffByName, true)) << name;
        EXPECT_EQ(image.m_nWidth, 6) << name;
        EXPECT_EQ(image.m_nHeight, 4) << name;
        EXPECT_EQ(loader.m_vApp1.empty(), std::string(name) != "p.jpg") << name;
    }
}

TEST_F(LoaderFiles, EveryLoadEmptiesTheApp1Buffer) {
    const struct {
        const char* name;
        int format;
        bool ok;
    } cases[] = {
        {"p.bmp", rastra::ffBMP, true},
        {"p.png", rastra::ffJPEG, false}, // the JPEG routine rejects PNG data
        {"p.jpg", rastra::ffJPEG, true},  // capture off
        {"p.jpg", 1, false},
        {"p.jpg", 7, false},
    };
    for (const auto& c : cases) {
        rastra::GDIImage image;
        rastra::SimpleImageLoader loader;
        loader.SetApp1(Bytes{1, 2, 3});
        EXPECT_EQ(loader.Load(folder.Path(c.name), image, c.format, false), c.ok) << c.name;
        rastra::ByteBuffer app1 = {9};
        loader.GetApp1(app1);
        EXPECT_TRUE(app1.empty()) << c.name;
    }
}

TEST_F(LoaderFiles, UnlistedFormatsTouchNeitherFileNorPicture) {
    rastra::GDIImage image;
    rastra::SimpleImageLoader loader;
    EXPECT_FALSE(loader.Load(folder.Path("p.jpg"), image, 1, true));
    EXPECT_FALSE(loader.Load(folder.Path("p.gif"), image, rastra::ffByName, true));
    EXPECT_EQ(image.m_nWidth, 1);

    rastra::GDIImage picture;
    fixtures::MakePicture(picture, 2, 2, rastra::ifRGB, rastra::orBottomUp);
    EXPECT_FALSE(loader.Save(folder.Path("out.bmp"), picture, 1, 100, false));
    EXPECT_FALSE(loader.Save(folder.Path("out"), picture, rastra::ffByName, 100, false));
    EXPECT_FALSE(loader.Save(folder.Path("out.tif"), picture, 5, 100, false));
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"p.bmp", "p.jpg", "p.png"}));
}

TEST_F(LoaderFiles, AFolderIsNoPictureForAnyFormat) {
    for (int format : {rastra::ffBMP, rastra::ffJPEG, rastra::ffPNG}) {
        rastra::GDIImage image;
        rastra::SimpleImageLoader loader;
        EXPECT_FALSE(loader.Load(folder.Dir(), image, format, true)) << format;
        EXPECT_FALSE(loader.Save(folder.Dir(), image, format, 90, false)) << format;
    }
}

TEST(Loader, App1BufferCopiesInAndOutAndSaveLeavesIt) {
    fixtures::TempFolder folder;
    rastra::SimpleImageLoader loader;
    const Bytes payload = {'E', 'x', 'i', 'f', 0, 0, 42};
    loader.SetApp1(payload);
    rastra::GDIImage picture;
    fixtures::MakePicture(picture, 8, 8, rastra::ifRGB, rastra::orBottomUp);
    ASSERT_TRUE(loader.Save(folder.Path("a.jpg"), picture, rastra::ffByName, 90, true));
    rastra::ByteBuffer out;
    loader.GetApp1(out);
    EXPECT_EQ(out, payload);
}

} // namespace
