// The CommonImage adapters: accessors, copy status codes and the ownership rules
// of Attach, Detach and destruction (run under AddressSanitizer to see leaks and
// double deletes).
#include <gtest/gtest.h>

#include "imaging/common_image/common_image.h"
#include "picture_fixtures.h"

using CommonImage::RastraImageType;
using namespace rastra;
using imaging_test::FillPattern;
using imaging_test::Rows;

TEST(RastraImageType, NewImageIsTopDownBgrAndTheAccessorsReachIt) {
    RastraImageType adapter;
    EXPECT_FALSE(adapter.IsValid());
    adapter.NewImage(5, 3);
    auto* held = static_cast<GDIImage*>(adapter.GetImage());
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(adapter.IsValid());
    EXPECT_EQ(held->m_nFormat, ifBGR);
    EXPECT_EQ(held->m_nOrientation, orTopDown);
    EXPECT_EQ(adapter.Width(), 5);
    EXPECT_EQ(adapter.Height(), 3);
    EXPECT_EQ(adapter.RowBytes(), 16);
    EXPECT_EQ(adapter.Data(), held->m_pBits);
    EXPECT_EQ(adapter.Rows(), held->m_ppRows);
    EXPECT_EQ(adapter.Channels(), 3);

    adapter.DeleteImage();
    EXPECT_EQ(adapter.GetImage(), nullptr);
    EXPECT_FALSE(adapter.IsValid());
    adapter.NewImage(0, 4);
    EXPECT_FALSE(adapter.IsValid());
}

TEST(RastraImageType, ChannelsFollowTheHeldFormat) {
    const struct { int format, channels; } cases[] = {{ifGray, 1}, {ifRGB, 3}, {ifBGR, 3}};
    for (const auto& c : cases) {
        RastraImageType adapter;
        auto* image = new GDIImage;
        image->Create(2, 2, c.format, st8, orTopDown);
        adapter.Attach(image);
        EXPECT_EQ(adapter.Channels(), c.channels);
    }
}

TEST(RastraImageType, CopyPixelsFromReportsEachFailureAndCopiesNothing) {
    auto invalidImage = [] {
        auto* image = new GDIImage;
        image->Create(0, 0, ifBGR, st8, orTopDown);
        return image;
    };
    auto greyImage = [] {
        auto* image = new GDIImage;
        image->Create(4, 3, ifGray, st8, orTopDown);
        return image;
    };
    struct Case {
        const char* name;
        int thisWidth, thisHeight;
        bool thisInvalid;
        int otherWidth, otherHeight;
        bool otherInvalid, otherGrey;
        int status;
    } cases[] = {
        {"copies", 4, 3, false, 4, 3, false, false, 0},
        {"other invalid", 4, 3, false, 4, 3, true, false, -3},
        {"both invalid", 4, 3, true, 4, 3, true, false, -3},
        {"this invalid", 4, 3, true, 4, 3, false, false, -2},
        {"width differs", 4, 3, false, 5, 3, false, false, -1},
        {"height differs", 4, 3, false, 4, 2, false, false, -1},
        {"pixel size differs", 4, 3, false, 4, 3, false, true, -1},
    };
    for (const Case& c : cases) {
        RastraImageType self, other;
        self.NewImage(c.thisWidth, c.thisHeight);
        if (c.thisInvalid)
            self.Attach(invalidImage());
        other.NewImage(c.otherWidth, c.otherHeight);
        if (c.otherInvalid)
            other.Attach(invalidImage());
        if (c.otherGrey)
            other.Attach(greyImage());
        if (other.IsValid())
            FillPattern(*static_cast<GDIImage*>(other.GetImage()), 6);
        std::vector<std::vector<unsigned char>> before;
        if (self.IsValid()) {
            FillPattern(*static_cast<GDIImage*>(self.GetImage()), 40);
            before = Rows(*static_cast<GDIImage*>(self.GetImage()));
        }

        EXPECT_EQ(self.CopyPixelsFrom(other), c.status) << c.name;
        if (!self.IsValid())
            continue;
        const auto after = Rows(*static_cast<GDIImage*>(self.GetImage()));
        if (c.status == 0)
            EXPECT_EQ(after, Rows(*static_cast<GDIImage*>(other.GetImage()))) << c.name;
        else
            EXPECT_EQ(after, before) << c.name;
    }
}

TEST(RastraImageType, AssignFromMakesADeepCopy) {
    RastraImageType source, target;
    source.NewImage(3, 2);
    FillPattern(*static_cast<GDIImage*>(source.GetImage()), 12);
    target.NewImage(7, 7);
    target.AssignFrom(source);
    ASSERT_TRUE(target.IsValid());
    EXPECT_NE(target.GetImage(), source.GetImage());
    EXPECT_EQ(target.Width(), 3);
    EXPECT_EQ(target.Height(), 2);
    EXPECT_EQ(Rows(*static_cast<GDIImage*>(target.GetImage())),
              Rows(*static_cast<GDIImage*>(source.GetImage())));

    void* const held = target.GetImage();
    EXPECT_EQ(&target.AssignFrom(target), &target);
    EXPECT_EQ(target.GetImage(), held);

    // Copying from an invalid adapter leaves this one without an image.
    RastraImageType empty;
    target.AssignFrom(empty);
    EXPECT_EQ(target.GetImage(), nullptr);
}

TEST(RastraImageType, AttachTakesOwnershipAndIgnoresNullAndTheHeldImage) {
    RastraImageType adapter;
    adapter.NewImage(1, 1);
    auto* picture = new GDIImage;
    picture->Create(4, 4, ifBGR, st8, orTopDown);
    adapter.Attach(picture);
    EXPECT_EQ(adapter.GetImage(), picture);
    adapter.Attach(nullptr);
    EXPECT_EQ(adapter.GetImage(), picture);
    adapter.Attach(picture);
    EXPECT_EQ(adapter.GetImage(), picture);
    EXPECT_EQ(adapter.Width(), 4);
}

TEST(RastraImageType, DetachHandsTheImageBackAndHoldsAPlaceholder) {
    auto* window = new GDIImage;
    window->Create(6, 5, ifBGR, st8, orTopDown);
    FillPattern(*window, 30);
    const auto pixels = Rows(*window);
    {
        RastraImageType adapter;
        adapter.NewImage(1, 1);
        adapter.Attach(window);
        EXPECT_EQ(adapter.Detach(), window);
        ASSERT_NE(adapter.GetImage(), nullptr);
        EXPECT_NE(adapter.GetImage(), window);
        EXPECT_EQ(adapter.Width(), 1);
        EXPECT_EQ(adapter.Height(), 1);
    }
    // The adapter deleted only its placeholder.
    EXPECT_TRUE(window->IsValid());
    EXPECT_EQ(Rows(*window), pixels);
    delete window;
}
