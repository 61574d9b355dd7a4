// The channel-exchange filter and the two defaults of the filter interface.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/image.h"
#include "imaging/image_filter.h"
#include "picture_fixtures.h"

using namespace rastra;
using imaging_test::FillPattern;
using imaging_test::Rows;

TEST(FilterRGB2BGR, ExchangesTheFirstAndThirdSampleOfTheSampleWidth) {
    struct Case {
        int format, sampleType;
        bool exchanges;
    } cases[] = {
        {ifRGB, st8, true},    {ifBGR, st8, true},     {ifRGBA, st8, true},  {ifRGB, st16, true},
        {ifRGBA, st16, true},  {ifRGB, st32b, true},   {ifRGB, st64, true},  {ifRGBA, st64, true},
        {ifRGB, st32a, false}, {ifRGBA, st32a, false}, {ifGray, st8, false}, {ifGray, st16, false},
    };
    for (const Case& c : cases) {
        SimpleImage image;
        image.Create(3, 2, c.format, c.sampleType, orTopDown);
        ASSERT_TRUE(image.IsValid());
        FillPattern(image, 17);
        const auto before = Rows(image);
        FilterRGB2BGR filter;
        image.ApplyFilter(filter);
        EXPECT_EQ(image.m_nFormat, c.format);

        const int sample = SampleBytes(c.sampleType);
        const int pixel = ChannelCount(c.format) * sample;
        const auto after = Rows(image);
        for (std::size_t y = 0; y < before.size(); ++y) {
            auto expected = before[y];
            if (c.exchanges)
                for (std::size_t p = 0; p < expected.size(); p += pixel)
                    std::swap_ranges(expected.begin() + p, expected.begin() + p + sample,
                                     expected.begin() + p + 2 * sample);
            EXPECT_EQ(after[y], expected) << c.format << " " << c.sampleType;
        }

        // A second pass restores every byte.
        image.ApplyFilter(filter);
        EXPECT_EQ(Rows(image), before) << c.format << " " << c.sampleType;
    }
}

TEST(FilterRGB2BGR, SixteenBitSamplesMoveAsWholeSamples) {
    SimpleImage image;
    image.Create(1, 1, ifRGB, st16, orTopDown);
    const unsigned char pixel[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    std::copy(pixel, pixel + 6, image.m_ppRows[0]);
    FilterRGB2BGR filter;
    filter.Apply(image);
    EXPECT_EQ(Rows(image)[0], (std::vector<unsigned char>{0x05, 0x06, 0x03, 0x04, 0x01, 0x02}));
}

TEST(FilterRGB2BGR, WorksOnGdiPicturesWithoutTouchingRowPadding) {
    GDIImage image;
    image.Create(5, 2, ifBGR, st8, orBottomUp);
    std::fill(image.m_pBits, image.m_pBits + 2 * image.m_nStride, 0xEE);
    FillPattern(image, 3);
    const auto before = Rows(image);
    FilterRGB2BGR filter;
    filter.Apply(image);
    EXPECT_EQ(image.m_ppRows[0][0], before[0][2]);
    EXPECT_EQ(image.m_ppRows[1][14], before[1][12]);
    EXPECT_EQ(image.m_ppRows[0][15], 0xEE);
}

TEST(ImageFilter, SourceToTargetDefaultLeavesTheSource) {
    SimpleImage source, target;
    source.Create(2, 2, ifRGB, st8, orTopDown);
    FillPattern(source, 21);
    const auto original = Rows(source);
    FilterRGB2BGR filter;
    const Image& constSource = source;
    filter.Apply(constSource, target);
    EXPECT_EQ(Rows(source), original);
    ASSERT_TRUE(target.IsValid());
    EXPECT_EQ(target.m_ppRows[0][0], original[0][2]);
    EXPECT_EQ(target.m_ppRows[1][5], original[1][3]);
}

namespace {

// A filter that only knows how to write into a separate target: inverts bytes.
class InvertInto : public ImageFilter {
public:
    using ImageFilter::Apply;
    void Apply(const Image& source, Image& target) override {
        target.Assign(source);
        for (int y = 0; y < target.m_nHeight; ++y)
            for (int b = 0; b < target.ContentBytes(); ++b)
                target.m_ppRows[y][b] = static_cast<unsigned char>(~source.m_ppRows[y][b]);
    }
};

} // namespace

TEST(ImageFilter, InPlaceDefaultGoesThroughATemporary) {
    for (bool gdi : {false, true}) {
        std::unique_ptr<Image> image;
        if (gdi)
            image = std::make_unique<GDIImage>();
        else
            image = std::make_unique<SimpleImage>();
        image->Create(3, 2, ifBGR, st8, orBottomUp);
        FillPattern(*image, 8);
        const auto before = Rows(*image);
        InvertInto filter;
        image->ApplyFilter(filter);
        ASSERT_TRUE(image->IsValid());
        EXPECT_EQ(image->m_nOrientation, orBottomUp);
        const auto after = Rows(*image);
        for (std::size_t y = 0; y < before.size(); ++y)
            for (std::size_t b = 0; b < before[y].size(); ++b)
                ASSERT_EQ(after[y][b], static_cast<unsigned char>(~before[y][b]));
    }
}
