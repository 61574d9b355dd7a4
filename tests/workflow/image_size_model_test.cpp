// The "Image Size" arithmetic without its dialog: the fields a picture starts with in every
// unit, the bounds of a field, every quantity derived from one value with and without
// constrained proportions, the display rounding and the pixel-dimensions caption.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "workflow/image_size_model.h"

namespace {

using Model = workflow::ImageSizeModel;

struct Shown {
    double pixelWidth, pixelHeight, documentWidth, documentHeight, resolution;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << s.pixelWidth << " " << s.pixelHeight << " " << s.documentWidth << " "
               << s.documentHeight << " " << s.resolution;
}

Shown ShownFields(const Model& m) {
    return {m.ShownValue(0), m.ShownValue(1), m.ShownValue(2), m.ShownValue(3), m.ShownValue(4)};
}

Model Started(int width, int height, int maxSize = 5000) {
    Model m;
    m.Start(width, height, maxSize);
    return m;
}

TEST(ImageSizeModel, StartsWithTheIncomingSizeInEveryUnit) {
    const struct {
        int width, height, maxSize;
        int clampedWidth, clampedHeight;
        Shown fields;
        const char* caption;
    } cases[] = {
        {800, 600, 5000, 800, 600, {800, 600, 11.111, 8.333, 72}, " Pixel Dimensions: 1M"},
        {20, 20, 5000, 20, 20, {20, 20, 0.278, 0.278, 72}, " Pixel Dimensions: 1K"},
        {10, 10, 5000, 10, 10, {10, 10, 0.139, 0.139, 72}, " Pixel Dimensions: 300"},
        // The size is clamped into 1..maxSize before anything else.
        {0, 9000, 5000, 1, 5000, {1, 5000, 0.014, 69.444, 72}, " Pixel Dimensions: 14K"},
        {30000,
         30000,
         30000,
         30000,
         30000,
         {30000, 30000, 416.667, 416.667, 72},
         " Pixel Dimensions: > 2047M"},
        {5, 5, 0, 1, 1, {1, 1, 0.014, 0.014, 72}, " Pixel Dimensions: 3"}, // a limit below 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        int width = c.width, height = c.height;
        Model m;
        m.Start(width, height, c.maxSize);
        EXPECT_EQ(width, c.clampedWidth);
        EXPECT_EQ(height, c.clampedHeight);
        EXPECT_EQ(ShownFields(m), c.fields);
        EXPECT_EQ(m.SizeCaption(true), c.caption);
        EXPECT_EQ(m.SizeCaption(false), " Pixel Dimensions: -- ");
        // Every unit but the resolution's starts at 100 percent.
        for (int field = 0; field < 4; ++field) {
            m.SetUnit(field, 0);
            EXPECT_EQ(m.ShownValue(field), 100) << field;
        }
    }
}

TEST(ImageSizeModel, AUnitShowsTheSameQuantity) {
    const struct {
        int field, unit;
        double shown;
    } cases[] = {
        {Model::kResolution, 1, 28.346},   // pixels/cm
        {Model::kDocumentWidth, 2, 28.22}, // cm
        {Model::kDocumentWidth, 3, 800},   // points
        {Model::kDocumentWidth, 4, 66.67}, // picas
        {Model::kDocumentWidth, 5, 4.292}, // columns
        {Model::kDocumentHeight, 0, 100},  // percent
        {Model::kPixelHeight, 0, 100},
    };
    for (const auto& c : cases) {
        Model m = Started(800, 600);
        m.SetUnit(c.field, c.unit);
        EXPECT_EQ(m.ShownValue(c.field), c.shown) << c.field << " in unit " << c.unit;
        EXPECT_EQ(m.m_nNewWidth, 800);
        EXPECT_EQ(m.m_nNewHeight, 600);
    }
}

TEST(ImageSizeModel, OneValueDecidesEveryOtherQuantity) {
    const struct {
        const char* name;
        int width, height;
        bool constrained;
        int field, unit;
        double value;
        int newWidth, newHeight;
        Shown fields;
    } cases[] = {
        {"50 percent of the width",
         800,
         600,
         true,
         0,
         0,
         50,
         400,
         300,
         {50, 300, 5.556, 4.167, 72}},
        {"percent of an odd width rounds up",
         801,
         600,
         true,
         0,
         0,
         50,
         401,
         301,
         {50.062, 301, 5.569, 4.181, 72}},
        {"50.5 percent", 800, 600, true, 0, 0, 50.5, 404, 303, {50.5, 303, 5.611, 4.208, 72}},
        {"pixel height", 800, 600, true, 1, 1, 150, 200, 150, {200, 150, 2.778, 2.083, 72}},
        {"inches", 800, 600, true, 2, 1, 2, 144, 108, {144, 108, 2, 1.5, 72}},
        {"centimetres of the height", 800, 600, true, 3, 2, 2.54, 96, 72, {96, 72, 1.333, 1, 72}},
        // 8.333... inches x 144 is rounded to a double (1200) before the ceiling.
        {"resolution keeps the document size",
         800,
         600,
         true,
         4,
         0,
         144,
         1600,
         1200,
         {1600, 1200, 11.111, 8.333, 144}},
        {"unconstrained width", 800, 600, false, 0, 1, 100, 100, 600, {100, 600, 1.389, 8.333, 72}},
        {"unconstrained document height",
         800,
         600,
         false,
         3,
         1,
         1,
         800,
         72,
         {800, 72, 11.111, 1, 72}},
        {"above the largest side",
         800,
         600,
         true,
         0,
         1,
         6000,
         5000,
         3750,
         {5000, 3750, 69.444, 52.083, 72}},
        {"below one pixel", 800, 600, true, 2, 1, 0.001, 1, 1, {1, 1, 0.001, 0.001, 72}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = Started(c.width, c.height);
        m.m_bConstrained = c.constrained;
        m.SetUnit(c.field, c.unit);
        m.ApplyValue(c.value, c.field);
        EXPECT_EQ(m.m_nNewWidth, c.newWidth);
        EXPECT_EQ(m.m_nNewHeight, c.newHeight);
        m.SetUnit(c.field, c.field == Model::kResolution ? 0 : 1);
        if (c.field <= 1)
            m.SetUnit(c.field, c.unit); // the typed field shows in its own unit
        EXPECT_EQ(ShownFields(m), c.fields);
    }
}

TEST(ImageSizeModel, TheIncomingSizeComesBackExactlyInAnyUnit) {
    // As ticking "Constrain Proportions" again does: the width in its base quantity.
    Model m = Started(801, 599);
    m.m_bConstrained = false;
    m.ApplyValue(17, 0);
    m.ApplyValue(900, 1);
    m.m_bConstrained = true;
    m.SetUnit(0, 0);
    m.ApplyValueInFactor(m.m_nSrcWidth, 0, 1.0);
    EXPECT_EQ(m.m_nNewWidth, 801);
    EXPECT_EQ(m.m_nNewHeight, 599);
}

TEST(ImageSizeModel, LargeSidesDeriveWithoutOverflow) {
    Model m = Started(50000, 49999, 60000);
    m.ApplyValue(60000, 0);
    EXPECT_EQ(m.m_nNewWidth, 60000);
    EXPECT_EQ(m.m_nNewHeight, 59999); // 60000 x 49999 / 50000 = 59998.8, up
}

TEST(ImageSizeModel, BoundsFollowTheLargestSideAndConstrainedProportions) {
    const struct {
        int width, height;
        bool constrained;
        int field, unit;
        double min, max;
    } cases[] = {
        {800, 600, true, 0, 1, 1, 5000},
        {800, 600, true, 1, 1, 1, 3750},
        {100, 1000, true, 0, 1, 1, 500},
        {100, 1000, true, 1, 1, 10, 5000},
        {800, 600, false, 0, 1, 1, 5000},
        {800, 600, false, 1, 1, 1, 5000},
        {100, 1000, false, 0, 1, 1, 5000},
        {100, 1000, false, 1, 1, 1, 5000},
        {800, 600, true, 0, 0, 0.125, 625}, // percent
        {800, 600, true, 2, 1, 1 / 72.0, 5000 / 72.0},
        {800, 600, true, 3, 3, 1, 3750}, // points
        // The resolution keeps both sides within their limits.
        {800, 600, true, 4, 0, 1 / (600 / 72.0), 450},
        {800, 600, false, 4, 0, 1 / (600 / 72.0), 5000 / (800 / 72.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << " constrained " << c.constrained
                     << " field " << c.field << " unit " << c.unit);
        Model m = Started(c.width, c.height);
        m.m_bConstrained = c.constrained;
        m.GetBounds(c.field, c.unit);
        EXPECT_DOUBLE_EQ(m.m_dCurMin, c.min);
        EXPECT_DOUBLE_EQ(m.m_dCurMax, c.max);
    }
    // Never below the smallest number the unit's decimals show: one pixel of a 60000-pixel
    // side is 0.00047 pixels/cm, shown with three decimals.
    Model large = Started(60000, 60000, 60000);
    large.GetBounds(4, 1);
    EXPECT_DOUBLE_EQ(large.m_dCurMin, 0.001);
    EXPECT_DOUBLE_EQ(large.m_dCurMax, 72 * 0.39370078740157477);
}

TEST(ImageSizeModel, ATypedValueIsClampedIntoTheBounds) {
    Model m = Started(800, 600);
    m.GetBounds(0, 1);
    const struct {
        double value, kept;
        bool outside;
    } cases[] = {{6000, 5000, true}, {-1, 1, true},       {0.5, 1, true},
                 {1, 1, false},      {5000, 5000, false}, {320, 320, false}};
    for (const auto& c : cases) {
        bool outside = !c.outside;
        EXPECT_EQ(m.ClampToBounds(c.value, outside), c.kept) << c.value;
        EXPECT_EQ(outside, c.outside) << c.value;
    }
}

TEST(ImageSizeModel, DerivedSizesStayWithinOneToTheLimit) {
    Model m = Started(10, 10, 300);
    const struct {
        double pixels;
        int size;
    } cases[] = {{0.2, 1},
                 {-5, 1},
                 {1.0000001, 2},
                 {299.5, 300},
                 {300, 300},
                 {1e30, 300},
                 {std::numeric_limits<double>::quiet_NaN(), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(m.Limit(c.pixels), c.size) << c.pixels;
}

TEST(ImageSizeModel, RoundsToTheUnitsDecimalsWithoutOverflowing) {
    const struct {
        double value;
        int decimals;
        double shown;
    } cases[] = {
        {72.0, 3, 72},
        {2.54, 2, 2.54},
        {100.0 / 3.0, 3, 33.333},
        {800.0 / 72.0, 3, 11.111},
        {2.0 / 3.0, 2, 0.67},
        {0.0004, 3, 0},
        {0.0005, 3, 0.001}, // half up
        {12.5, 0, 13},
        // Beyond a 32-bit intermediate at three decimals.
        {3000000.0004, 3, 3000000},
        {1234567.8916, 3, 1234567.892},
        {5.0e12, 3, 5.0e12},
        {2.5e16, 3, 2.5e16}, // beyond 64 bits scaled: unrounded
    };
    for (const auto& c : cases)
        EXPECT_EQ(Model::DisplayRounded(c.value, c.decimals), c.shown) << c.value;
}

TEST(ImageSizeModel, MemoryIsShownInBytesKilobytesOrMegabytes) {
    const struct {
        double bytes;
        const char* text;
    } cases[] = {{300, "300"},          {1024, "1024"},          {1025, "1K"},
                 {1048576, "1024K"},    {1048577, "1M"},         {55'000'000, "52M"},
                 {2147483646, "2047M"}, {2147483647, "> 2047M"}, {1e12, "> 2047M"}};
    for (const auto& c : cases)
        EXPECT_EQ(Model::MemoryText(c.bytes), c.text) << c.bytes;
}

} // namespace
