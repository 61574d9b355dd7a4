// Picture buffers: defaults, strides, refused geometries, storage reuse, row-order
// and byte-order conversion, deep copies.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>

#include "imaging/image.h"
#include "picture_fixtures.h"
#include "testkit/picture_compare.h"

using namespace rastra;
using imaging_test::FillPattern;
using imaging_test::Rows;
using testkit::LinesFromTop;

namespace {

std::unique_ptr<Image> Make(bool gdi) {
    if (gdi)
        return std::make_unique<GDIImage>();
    return std::make_unique<SimpleImage>();
}

struct Geometry {
    int width, height, format, sampleType, orientation;
};

void ExpectGeometry(const Image& image, const Geometry& g) {
    EXPECT_EQ(image.m_nWidth, g.width);
    EXPECT_EQ(image.m_nHeight, g.height);
    EXPECT_EQ(image.m_nFormat, g.format);
    EXPECT_EQ(image.m_nSampleType, g.sampleType);
    EXPECT_EQ(image.m_nOrientation, g.orientation);
}

} // namespace

TEST(ImageTables, ChannelsAndSampleWidths) {
    const int channels[] = {1, 3, 4, 3};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(ChannelCount(f), channels[f]) << f;
    const int widths[] = {1, 2, 4, 4, 8};
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(SampleBytes(s), widths[s]) << s;
    for (int bad : {-1, 4, 5, 99})
        EXPECT_EQ(ChannelCount(bad), -1) << bad;
    for (int bad : {-1, 5, 99})
        EXPECT_EQ(SampleBytes(bad), -1) << bad;
}

TEST(ImageCreation, NewImagesAreValidOnePixelRgbBottomUp) {
    for (bool gdi : {false, true}) {
        const auto image = Make(gdi);
        EXPECT_TRUE(image->IsValid());
        ExpectGeometry(*image, {1, 1, ifRGB, st8, orBottomUp});
        EXPECT_EQ(image->m_nRefs, 0);
        EXPECT_EQ(image->m_nLocks, 0);
        ASSERT_NE(image->m_ppRows, nullptr);
    }
    GDIImage gdi;
    EXPECT_EQ(gdi.m_bmi.bmiHeader.biSize, 40u);
    EXPECT_EQ(gdi.m_bmi.bmiHeader.biWidth, 1);
    EXPECT_EQ(gdi.m_bmi.bmiHeader.biHeight, 1);
    EXPECT_EQ(gdi.m_bmi.bmiHeader.biBitCount, 24);
    EXPECT_EQ(gdi.m_bmi.bmiHeader.biPlanes, 1);
    EXPECT_EQ(gdi.m_pPalette, gdi.m_bmi.bmiColors);
    EXPECT_EQ(gdi.m_ppRows[0], gdi.m_pBits);
    ASSERT_NE(gdi.m_hDC, nullptr);
    EXPECT_EQ(gdi.m_hDC->Selected(), gdi.m_hBitmap);
}

TEST(ImageCreation, StridesAndRowAddresses) {
    struct Case {
        bool gdi;
        int width, format, sampleType;
        int rowBytes;
    } cases[] = {
        {true, 5, ifBGR, st8, 16},    {true, 5, ifGray, st8, 8},    {false, 5, ifBGR, st8, 15},
        {true, 4, ifRGB, st8, 12},    {true, 1, ifGray, st8, 4},    {true, 4, ifGray, st8, 4},
        {false, 5, ifRGBA, st16, 40}, {false, 3, ifGray, st64, 24}, {false, 2, ifRGB, st32a, 24},
    };
    for (const Case& c : cases) {
        const auto image = Make(c.gdi);
        image->Create(c.width, 3, c.format, c.sampleType, orTopDown);
        ASSERT_TRUE(image->IsValid()) << c.width << " " << c.format;
        EXPECT_EQ(image->RowBytes(), c.rowBytes) << c.gdi << " " << c.width << " " << c.format;
        for (int y = 1; y < 3; ++y)
            EXPECT_EQ(image->m_ppRows[y] - image->m_ppRows[y - 1], c.rowBytes);
    }
}

TEST(ImageCreation, GreyPixelMemoryHasTheGreyRamp) {
    GDIImage image;
    image.Create(5, 2, ifGray, st8, orTopDown);
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.m_bmi.bmiHeader.biBitCount, 8);
    EXPECT_EQ(image.m_bmi.bmiHeader.biClrUsed, 256u);
    EXPECT_EQ(image.m_bmi.bmiHeader.biHeight, -2);
    EXPECT_EQ(image.m_nStride, 8);
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(image.m_pPalette[i].rgbRed, i);
        EXPECT_EQ(image.m_pPalette[i].rgbGreen, i);
        EXPECT_EQ(image.m_pPalette[i].rgbBlue, i);
    }
    image.Create(5, 2, ifBGR, st8, orBottomUp);
    EXPECT_EQ(image.m_bmi.bmiHeader.biBitCount, 24);
    EXPECT_EQ(image.m_bmi.bmiHeader.biClrUsed, 0u);
    EXPECT_EQ(image.m_bmi.bmiHeader.biHeight, 2);
}

TEST(ImageCreation, MemorySize) {
    GDIImage gdi;
    gdi.Create(5, 3, ifBGR, st8, orTopDown);
    EXPECT_EQ(gdi.MemorySize(), int(3 * (16 + sizeof(void*)) + sizeof(GDIImage)));
    SimpleImage simple;
    simple.Create(5, 3, ifBGR, st8, orTopDown);
    EXPECT_EQ(simple.DataSize(), 45);
    EXPECT_EQ(simple.MemorySize(), int(45 + sizeof(SimpleImage)));
}

TEST(ImageCreation, RefusedGeometriesLeaveTheImageInvalidWithNothingHeld) {
    struct Case {
        bool gdi;
        Geometry g;
    } cases[] = {
        {true, {0, 10, ifBGR, st8, orTopDown}},
        {true, {10, 0, ifBGR, st8, orTopDown}},
        {true, {-3, 10, ifBGR, st8, orTopDown}},
        {true, {10, 10, ifRGBA, st8, orTopDown}},
        {true, {10, 10, 7, st8, orTopDown}},
        {true, {10, 10, ifRGB, st16, orTopDown}},
        {true, {10, 10, ifRGB, 9, orTopDown}},
        {true, {10, 10, ifRGB, st8, 2}},
        {true, {10, 10, ifRGB, st8, -1}},
        {false, {0, 10, ifRGB, st8, orTopDown}},
        {false, {10, -1, ifRGB, st8, orTopDown}},
        {false, {10, 10, 5, st8, orTopDown}},
        {false, {10, 10, ifRGB, 5, orTopDown}},
        // Beyond the 1 GiB limit, or beyond what 32 bits could even count.
        {true, {60000, 60000, ifBGR, st8, orBottomUp}},
        {true, {60000, 60000, ifGray, st8, orTopDown}},
        {true, {INT_MAX, INT_MAX, ifBGR, st8, orTopDown}},
        {true, {1, 1 << 28, ifGray, st8, orTopDown}},
        {false, {60000, 60000, ifRGB, st8, orBottomUp}},
        {false, {INT_MAX, 3, ifRGBA, st64, orTopDown}},
        {false, {1, 1 << 29, ifGray, st8, orTopDown}},
    };
    for (const Case& c : cases) {
        const auto image = Make(c.gdi);
        image->Create(c.g.width, c.g.height, c.g.format, c.g.sampleType, c.g.orientation);
        EXPECT_FALSE(image->IsValid())
            << c.gdi << ": " << c.g.width << "x" << c.g.height << " " << c.g.format << " "
            << c.g.sampleType << " " << c.g.orientation;
        EXPECT_EQ(image->m_ppRows, nullptr);
        if (c.gdi) {
            const auto& gdi = static_cast<const GDIImage&>(*image);
            EXPECT_EQ(gdi.m_pBits, nullptr);
            EXPECT_EQ(gdi.m_hDC, nullptr);
            EXPECT_EQ(gdi.m_hBitmap, nullptr);
        }
        // An invalid image can be created again.
        image->Create(2, 2, ifRGB, st8, orTopDown);
        EXPECT_TRUE(image->IsValid());
    }
}

TEST(ImageCreation, RefusedAllocateKeepsAHeldPicture) {
    for (bool gdi : {false, true}) {
        const auto image = Make(gdi);
        image->Create(3, 2, ifRGB, st8, orTopDown);
        FillPattern(*image, 5);
        const auto before = Rows(*image);
        EXPECT_FALSE(image->Allocate(60000, 60000, ifRGB, st8, orTopDown));
        EXPECT_TRUE(image->IsValid());
        EXPECT_EQ(Rows(*image), before);
    }
}

TEST(ImageCreation, CreateKeepsStorageOnlyForTheSameGeometry) {
    const Geometry base{4, 3, ifRGB, st8, orTopDown};
    const Geometry changed[] = {
        {5, 3, ifRGB, st8, orTopDown},  {4, 2, ifRGB, st8, orTopDown},
        {4, 3, ifBGR, st8, orTopDown},  {4, 3, ifGray, st8, orTopDown},
        {4, 3, ifRGB, st8, orBottomUp},
    };
    for (bool gdi : {false, true}) {
        const auto image = Make(gdi);
        image->Create(base.width, base.height, base.format, base.sampleType, base.orientation);
        FillPattern(*image, 1);
        unsigned char* const firstRow = image->m_ppRows[0];
        const auto before = Rows(*image);
        image->Create(base.width, base.height, base.format, base.sampleType, base.orientation);
        EXPECT_EQ(image->m_ppRows[0], firstRow);
        EXPECT_EQ(Rows(*image), before);

        for (const Geometry& g : changed) {
            image->Create(base.width, base.height, base.format, base.sampleType, base.orientation);
            FillPattern(*image, 1);
            image->Create(g.width, g.height, g.format, g.sampleType, g.orientation);
            ASSERT_TRUE(image->IsValid());
            ExpectGeometry(*image, g);
            // Fresh storage starts zeroed, so none of the pattern survives.
            for (const auto& row : Rows(*image))
                for (unsigned char byte : row)
                    ASSERT_EQ(byte, 0) << gdi << " " << g.width << " " << g.format;
        }
    }
}

TEST(ImageOrientation, FlipReversesTheRowTableAndKeepsTheLines) {
    for (bool gdi : {false, true}) {
        for (int height : {1, 4, 5}) {
            const auto image = Make(gdi);
            image->Create(3, height, ifRGB, st8, orBottomUp);
            FillPattern(*image, 9);
            const auto rows = Rows(*image);
            const auto lines = LinesFromTop(*image);

            EXPECT_TRUE(image->ChangeOrientation(orTopDown));
            EXPECT_EQ(image->m_nOrientation, orTopDown);
            const auto flipped = Rows(*image);
            for (int i = 0; i < height; ++i)
                EXPECT_EQ(flipped[i], rows[height - 1 - i]) << gdi << " " << height << " " << i;
            EXPECT_EQ(LinesFromTop(*image), lines);

            EXPECT_TRUE(image->ChangeOrientation(orBottomUp));
            EXPECT_EQ(Rows(*image), rows);
        }
    }
}

TEST(ImageOrientation, GdiHeaderFollowsTheRowOrder) {
    GDIImage image;
    image.Create(3, 4, ifBGR, st8, orBottomUp);
    EXPECT_EQ(image.m_bmi.bmiHeader.biHeight, 4);
    image.ChangeOrientation(orTopDown);
    EXPECT_EQ(image.m_bmi.bmiHeader.biHeight, -4);
    EXPECT_EQ(image.m_ppRows[0], image.m_pBits);
    EXPECT_EQ(image.m_hDC->Selected(), image.m_hBitmap);
    EXPECT_TRUE(image.m_hBitmap->TopDown());
}

TEST(ImageOrientation, SameOrUnknownOrientationChangesNothing) {
    for (bool gdi : {false, true}) {
        const auto image = Make(gdi);
        image->Create(3, 4, ifRGB, st8, orTopDown);
        FillPattern(*image);
        unsigned char* const firstRow = image->m_ppRows[0];
        const auto rows = Rows(*image);
        EXPECT_TRUE(image->ChangeOrientation(orTopDown));
        EXPECT_FALSE(image->ChangeOrientation(2));
        EXPECT_FALSE(image->ChangeOrientation(-1));
        EXPECT_EQ(image->m_nOrientation, orTopDown);
        EXPECT_EQ(image->m_ppRows[0], firstRow);
        EXPECT_EQ(Rows(*image), rows);
    }
}

TEST(ImageFormat, ConvertFormatExchangesRedAndBlueBetweenRgbAndBgrOnly) {
    struct Case {
        int from, to;
        bool result;
        bool exchanged;
    } cases[] = {
        {ifRGB, ifBGR, true, true},    {ifBGR, ifRGB, true, true},    {ifRGB, ifRGB, true, false},
        {ifGray, ifBGR, false, false}, {ifRGB, ifGray, false, false}, {ifRGBA, ifBGR, false, false},
        {ifBGR, ifRGBA, false, false}, {ifRGB, 7, false, false},
    };
    for (bool gdi : {false, true}) {
        for (const Case& c : cases) {
            if (gdi && c.from == ifRGBA)
                continue;
            const auto image = Make(gdi);
            image->Create(3, 2, c.from, st8, orBottomUp);
            ASSERT_TRUE(image->IsValid());
            FillPattern(*image, 3);
            const auto before = Rows(*image);
            EXPECT_EQ(image->ConvertFormat(c.to), c.result) << c.from << "->" << c.to;
            EXPECT_EQ(image->m_nFormat, c.result ? c.to : c.from);
            const auto after = Rows(*image);
            for (std::size_t y = 0; y < before.size(); ++y) {
                auto expected = before[y];
                if (c.exchanged)
                    for (std::size_t x = 0; x + 2 < expected.size(); x += 3)
                        std::swap(expected[x], expected[x + 2]);
                EXPECT_EQ(after[y], expected) << c.from << "->" << c.to << " row " << y;
            }
        }
    }
}

TEST(ImageCopy, AssignRecreatesTheTargetWithTheSourcesGeometryAndPixels) {
    const Geometry sources[] = {
        {5, 3, ifBGR, st8, orTopDown},
        {2, 7, ifRGB, st8, orBottomUp},
        {6, 2, ifGray, st8, orTopDown},
    };
    for (bool sourceGdi : {false, true}) {
        for (bool targetGdi : {false, true}) {
            for (const Geometry& g : sources) {
                const auto source = Make(sourceGdi);
                const auto target = Make(targetGdi);
                source->Create(g.width, g.height, g.format, g.sampleType, g.orientation);
                FillPattern(*source, 11);
                target->Assign(*source);
                ASSERT_TRUE(target->IsValid());
                ExpectGeometry(*target, g);
                EXPECT_EQ(Rows(*target), Rows(*source));
                EXPECT_EQ(source->m_nLocks, 0);
                EXPECT_EQ(target->m_nLocks, 0);
            }
        }
    }
}

TEST(ImageCopy, SameGeometryKeepsStorageAndLeavesRowPaddingAlone) {
    GDIImage source, target;
    source.Create(5, 3, ifBGR, st8, orTopDown);
    target.Create(5, 3, ifBGR, st8, orTopDown);
    FillPattern(source, 2);
    std::memset(target.m_pBits, 0xEE, std::size_t(target.m_nStride) * 3);
    unsigned char* const bits = target.m_pBits;
    target.Assign(source);
    EXPECT_EQ(target.m_pBits, bits);
    EXPECT_EQ(Rows(target), Rows(source));
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(target.m_ppRows[y][15], 0xEE) << y;
}

TEST(ImageCopy, SelfAndInvalidSourcesLeaveTheTargetAsItWas) {
    for (bool gdi : {false, true}) {
        const auto image = Make(gdi);
        image->Create(4, 3, ifRGB, st8, orTopDown);
        FillPattern(*image, 4);
        const auto rows = Rows(*image);
        image->Assign(*image);
        image->CopyFrom(*image);
        EXPECT_TRUE(image->IsValid());
        EXPECT_EQ(Rows(*image), rows);

        const auto invalid = Make(gdi);
        invalid->Create(0, 0, ifRGB, st8, orTopDown);
        ASSERT_FALSE(invalid->IsValid());
        image->Assign(*invalid);
        EXPECT_TRUE(image->IsValid());
        ExpectGeometry(*image, {4, 3, ifRGB, st8, orTopDown});
        EXPECT_EQ(Rows(*image), rows);

        // A deep copy of an invalid picture is an invalid picture, not a read of rows
        // that do not exist.
        image->CopyFrom(*invalid);
        EXPECT_FALSE(image->IsValid());
    }
}

TEST(ImageCopy, CopyIntoAKindThatCannotHoldTheSourceLeavesItInvalid) {
    SimpleImage source;
    source.Create(3, 3, ifRGBA, st8, orTopDown);
    GDIImage target;
    target.CopyFrom(source);
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(target.m_ppRows, nullptr);
}

TEST(ImageLocks, LockAndUnlockCount) {
    SimpleImage image;
    image.Lock(true, false);
    image.Lock(false, true);
    EXPECT_EQ(image.m_nLocks, 2);
    image.Unlock();
    image.Unlock();
    EXPECT_EQ(image.m_nLocks, 0);
}
