// The picture tools' preparation: the resize (the kernel chosen, nearest for pictures
// under 4 pixels, the unstretched placement on white) and the median from a snapshot of
// the rows, each against the kernel or filter called directly.
#include "workflow_fixture.h"

#include <vector>

#include "tools/median_filter.h"
#include "tools/resample.h"
#include "workflow/picture_tools.h"

namespace wftest {
namespace {

// What the kernel named by `method` makes of the picture, computed directly.
Picture KernelResult(const rastra::GDIImage& source, int width, int height, int method) {
    auto made = std::make_unique<rastra::GDIImage>();
    rastra::GDIImage& target = *made;
    target.Create(width, height, rastra::ifBGR, rastra::st8, source.m_nOrientation);
    switch (method) {
    case rmNearest:
        ResampleNearest(source.m_nWidth, source.m_nHeight, source.m_ppRows, width, height,
                        target.m_ppRows, 3);
        break;
    case rmBilinear:
        ResampleBilinear(source.m_nWidth, source.m_nHeight, source.m_ppRows, width, height,
                         target.m_ppRows, 3);
        break;
    default:
        ResampleBicubic(source.m_nWidth, source.m_nHeight, source.m_ppRows, width, height,
                        target.m_ppRows);
        break;
    }
    return made;
}

// The picture unstretched at the top left of a white width x height picture.
Picture Unstretched(const rastra::GDIImage& source, int width, int height) {
    auto made = std::make_unique<rastra::GDIImage>();
    rastra::GDIImage& target = *made;
    target.Create(width, height, rastra::ifBGR, rastra::st8, rastra::orTopDown);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const bool inside = x < source.m_nWidth && y < source.m_nHeight;
                target.m_ppRows[y][3 * x + c] =
                    inside ? source.LineFromTop(y)[3 * x + c] : static_cast<unsigned char>(255);
            }
    return made;
}

TEST(ResizeMethod, PicturesUnderFourPixelsEitherWayGoByNearest) {
    const struct {
        int width, height, method, effective;
    } cases[] = {
        {4, 4, rmBicubic, rmBicubic},
        {4, 4, rmBilinear, rmBilinear},
        {4, 4, rmNearest, rmNearest},
        {3, 100, rmBicubic, rmNearest},
        {100, 3, rmBilinear, rmNearest},
        {1, 1, rmBicubic, rmNearest},
        {5000, 4, rmBicubic, rmBicubic},
        {2, 2, -1, -1},
        {2, 2, 7, 7}, // no stretching stays so
    };
    for (const auto& c : cases)
        EXPECT_EQ(workflow::EffectiveResizeMethod(c.width, c.height, c.method), c.effective)
            << c.width << " x " << c.height << " method " << c.method;
}

TEST(ResizedCopy, RunsTheChosenKernelAndNearestForSmallPictures) {
    const struct {
        int width, height, toWidth, toHeight, orientation;
    } sizes[] = {
        {16, 12, 40, 30, rastra::orTopDown}, {16, 12, 7, 5, rastra::orBottomUp},
        {3, 100, 7, 9, rastra::orTopDown},   {100, 3, 7, 9, rastra::orTopDown},
        {1, 1, 7, 9, rastra::orBottomUp},    {12, 10, 12, 10, rastra::orTopDown},
    };
    for (const auto& s : sizes) {
        const Picture picture = Pattern(s.width, s.height, rastra::ifBGR, s.orientation);
        for (const int method : {rmNearest, rmBilinear, rmBicubic}) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << " to " << s.toWidth
                                            << " x " << s.toHeight << " method " << method);
            const auto resized = workflow::ResizedCopy(*picture, s.toWidth, s.toHeight, method);
            ASSERT_TRUE(resized);
            EXPECT_EQ(resized->m_nOrientation, s.orientation);
            const int expected = s.width < 4 || s.height < 4 ? int{rmNearest} : method;
            const Picture kernel = KernelResult(*picture, s.toWidth, s.toHeight, expected);
            if (s.width == s.toWidth && s.height == s.toHeight)
                EXPECT_TRUE(SamePixels(*resized, *picture)); // equal sizes copy
            else
                EXPECT_TRUE(SamePixels(*resized, *kernel));
        }
    }
}

TEST(ResizedCopy, WithoutStretchingThePictureStandsUnscaledOnWhite) {
    const struct {
        int width, height, orientation;
    } cases[] = {
        {30, 20, rastra::orTopDown}, // larger both ways
        {5, 4, rastra::orTopDown},   // cut off both ways
        {25, 3, rastra::orBottomUp}, // wider but lower, rows stored bottom line first
        {12, 10, rastra::orTopDown}, // the same size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const Picture picture = Pattern(12, 10, rastra::ifBGR, c.orientation);
        const auto placed = workflow::ResizedCopy(*picture, c.width, c.height, -1);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed->m_nOrientation, c.orientation);
        placed->ChangeOrientation(rastra::orTopDown);
        EXPECT_TRUE(SamePixels(*placed, *Unstretched(*picture, c.width, c.height)));
    }
}

TEST(ResizedCopy, TheLentPictureComesBackUnchanged) {
    const Picture picture = Pattern(16, 12);
    const Picture before = Pattern(16, 12);
    unsigned char* const bits = picture->m_pBits;
    const auto resized = workflow::ResizedCopy(*picture, 40, 30, rmBicubic);
    ASSERT_TRUE(resized);
    EXPECT_TRUE(picture->IsValid());
    EXPECT_EQ(picture->m_pBits, bits);
    EXPECT_TRUE(SamePixels(*picture, *before));
}

TEST(ResizedCopy, RefusesWhatItCannotMake) {
    rastra::GDIImage grey;
    grey.Create(8, 8, rastra::ifGray, rastra::st8, rastra::orTopDown);
    const Picture colour = Pattern(8, 8);
    const struct {
        rastra::GDIImage* picture;
        int width, height;
        workflow::Reason why;
    } cases[] = {
        {&grey, 4, 4, workflow::Reason::NotTrueColour},
        {colour.get(), 0, 4, workflow::Reason::CannotPrepare},
        {colour.get(), 4, -1, workflow::Reason::CannotPrepare},
    };
    for (const auto& c : cases) {
        workflow::Status why;
        EXPECT_FALSE(workflow::ResizedCopy(*c.picture, c.width, c.height, rmBicubic, &why));
        EXPECT_EQ(why.Why, c.why);
    }
}

// The median filter run directly on the picture's rows.
std::vector<unsigned char> DirectMedian(const rastra::GDIImage& picture, int radius,
                                        unsigned char shape) {
    std::vector<unsigned char> rows, out;
    EXPECT_TRUE(workflow::TakeSnapshot(picture, rows));
    out.resize(rows.size());
    EXPECT_EQ(MedianFilter(picture.m_nWidth, picture.m_nHeight, picture.RowBytes(), rows.data(),
                           out.data(), radius, shape, nullptr, nullptr),
              0);
    return out;
}

TEST(Median, FromTheSnapshotEachTimeSoAnotherChoiceReplacesTheLast) {
    // 13 pixels of 3 bytes leave a row of 39 bytes, padded to 40 in the picture's rows.
    const Picture picture = Pattern(13, 9);
    std::vector<unsigned char> snapshot, result, original;
    ASSERT_TRUE(workflow::TakeSnapshot(*picture, snapshot));
    original = snapshot;
    const struct {
        int radius;
        unsigned char shape;
    } choices[] = {{1, msSquare}, {3, msRound}, {2, msX}, {4, msPlus}};
    for (const auto& c : choices) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " shape " << int(c.shape));
        int rows = 0;
        auto count = [](void* target) { ++*static_cast<int*>(target); };
        ASSERT_TRUE(workflow::MedianFromSnapshot(*picture, snapshot, result, c.radius, c.shape,
                                                 count, &rows));
        EXPECT_EQ(rows, picture->m_nHeight);
        EXPECT_EQ(snapshot, original);
        std::vector<unsigned char> now;
        workflow::TakeSnapshot(*picture, now);
        EXPECT_EQ(now, DirectMedian(*Pattern(13, 9), c.radius, c.shape));
    }
    // Undo: the snapshot goes back.
    ASSERT_TRUE(workflow::CopyIntoPicture(snapshot, *picture));
    EXPECT_TRUE(SamePixels(*picture, *Pattern(13, 9)));
}

TEST(Median, InPlaceEqualsTheFilterOnTheRows) {
    for (const int orientation : {rastra::orTopDown, rastra::orBottomUp}) {
        const Picture picture = Pattern(21, 14, rastra::ifBGR, orientation);
        const std::vector<unsigned char> expected = DirectMedian(*picture, 2, msRound);
        ASSERT_TRUE(workflow::MedianInPlace(*picture, 2, msRound));
        std::vector<unsigned char> now;
        workflow::TakeSnapshot(*picture, now);
        EXPECT_EQ(now, expected);
    }
}

TEST(Median, ASnapshotThatDoesNotFitOrARefusedRadiusChangesNothing) {
    const Picture picture = Pattern(10, 6);
    std::vector<unsigned char> snapshot, result;
    workflow::TakeSnapshot(*Pattern(10, 7), snapshot); // one row too many
    EXPECT_FALSE(workflow::SnapshotFits(*picture, snapshot));
    EXPECT_FALSE(workflow::CopyIntoPicture(snapshot, *picture));
    EXPECT_EQ(workflow::MedianFromSnapshot(*picture, snapshot, result, 2, msSquare).Why,
              workflow::Reason::NotTrueColour);
    EXPECT_EQ(workflow::MedianInPlace(*picture, 0, msSquare).Why, workflow::Reason::MedianFailed);
    EXPECT_TRUE(SamePixels(*picture, *Pattern(10, 6)));

    rastra::GDIImage grey;
    grey.Create(10, 6, rastra::ifGray, rastra::st8, rastra::orTopDown);
    ASSERT_TRUE(workflow::TakeSnapshot(grey, snapshot));
    EXPECT_FALSE(workflow::SnapshotFits(grey, snapshot));
    EXPECT_EQ(workflow::MedianInPlace(grey, 2, msSquare).Why, workflow::Reason::NotTrueColour);
}

TEST(PictureTools, TheMedianComesBeforeTheResize) {
    const Picture picture = Pattern(30, 20);
    workflow::PictureTools tools;
    EXPECT_FALSE(tools.Any());
    ASSERT_TRUE(workflow::ApplyPictureTools(tools, *picture));
    EXPECT_TRUE(SamePixels(*picture, *Pattern(30, 20)));

    tools.MedianRadius = 2;
    tools.MedianShape = msPlus;
    tools.ResizeWidth = 11;
    tools.ResizeHeight = 45;
    tools.ResizeMethod = rmBilinear;
    EXPECT_TRUE(tools.Any());
    const Picture expected = Pattern(30, 20);
    ASSERT_TRUE(workflow::MedianInPlace(*expected, 2, msPlus));
    const auto resized = workflow::ResizedCopy(*expected, 11, 45, rmBilinear);
    ASSERT_TRUE(workflow::ApplyPictureTools(tools, *picture));
    EXPECT_TRUE(SamePixels(*picture, *resized));

    rastra::GDIImage grey;
    grey.Create(10, 6, rastra::ifGray, rastra::st8, rastra::orTopDown);
    EXPECT_EQ(workflow::ApplyPictureTools(tools, grey).Why, workflow::Reason::NotTrueColour);
}

} // namespace
} // namespace wftest
