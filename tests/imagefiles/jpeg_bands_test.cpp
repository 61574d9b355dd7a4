// The JPEG reader's lines as the decode goes: straight into the picture, many at a time,
// they must be libjpeg's own lines (decoded one at a time), and a watcher must hear of the
// picture first and then of line counts that only grow, up to the whole picture.
#include <gtest/gtest.h>

#include <vector>

#include "file_fixtures.h"
#include "imagefiles/decode_watcher.h"
#include "imagefiles/image_loader.h"
#include "picture_helpers.h"

namespace {

using fixtures::Bytes;

// Records what it is told, and checks each line told of against libjpeg's own decode at
// the moment it is told (the decoder has moved on by the end).
class LineCheck : public rastra::DecodeWatcher {
public:
    explicit LineCheck(std::vector<Bytes> expected) : m_Expected(std::move(expected)) {}
    void Started(rastra::Image& picture) override {
        ++started;
        m_pPicture = &picture;
        EXPECT_EQ(counts.size(), 0u) << "the picture comes before its lines";
    }
    void LinesDone(int lines) override {
        ASSERT_NE(m_pPicture, nullptr);
        EXPECT_GT(lines, counts.empty() ? 0 : counts.back());
        EXPECT_LE(lines, m_pPicture->m_nHeight);
        const int from = counts.empty() ? 0 : counts.back();
        counts.push_back(lines);
        const std::vector<Bytes> now = fixtures::LinesFromTop(*m_pPicture);
        for (int y = from; y < lines && y < static_cast<int>(m_Expected.size()); ++y)
            EXPECT_EQ(now[static_cast<std::size_t>(y)], m_Expected[static_cast<std::size_t>(y)])
                << "line " << y;
    }
    int started = 0;
    std::vector<int> counts;

private:
    std::vector<Bytes> m_Expected;
    const rastra::Image* m_pPicture = nullptr;
};

struct Sampling {
    const char* name;
    int components;
    int lumaAcross, lumaDown; // the first component's sampling factors, the others' 1
};
const Sampling kSamplings[] = {
    {"4:4:4", 3, 1, 1},
    {"4:2:2", 3, 2, 1},
    {"4:2:0", 3, 2, 2},
    {"grey", 1, 1, 1},
};

TEST(JpegBands, LinesAreLibjpegsOwnAndToldInOrder) {
    fixtures::TempFolder folder;
    const int sizes[][2] = {{1, 1}, {7, 5}, {37, 21}, {19, 70}, {130, 67}, {41, 161}};
    for (const Sampling& sampling : kSamplings) {
        for (const auto& size : sizes) {
            for (const bool progressive : {false, true}) {
                SCOPED_TRACE(testing::Message() << sampling.name << " " << size[0] << "x" << size[1]
                                                << (progressive ? " progressive" : ""));
                testkit::JpegRecipe recipe =
                    testkit::PatternJpeg(size[0], size[1], sampling.components, 40);
                recipe.lumaXSampling = sampling.lumaAcross;
                recipe.lumaYSampling = sampling.lumaDown;
                recipe.progressive = progressive;
                const Bytes file = testkit::EncodeJpeg(recipe);
                ASSERT_FALSE(file.empty());
                const std::string path = folder.Path("f.jpg");
                fixtures::WriteFile(path, file);
                const std::vector<Bytes> expected = fixtures::DecodeJpegRgb(file);

                LineCheck check(expected);
                rastra::SimpleImageLoader watched, plain;
                watched.SetDecodeWatcher(&check);
                rastra::GDIImage a, b;
                ASSERT_TRUE(watched.Load(path, a, rastra::ffJPEG, true));
                ASSERT_TRUE(plain.Load(path, b, rastra::ffJPEG, true));
                EXPECT_EQ(fixtures::LinesFromTop(a), expected);
                EXPECT_TRUE(testkit::SamePixels(a, b));
                EXPECT_EQ(check.started, 1);
                ASSERT_FALSE(check.counts.empty());
                EXPECT_EQ(check.counts.back(), size[1]);
            }
        }
    }
}

TEST(JpegBands, AScanCutShortGivesTheSameLinesAndTheSameDamage) {
    fixtures::TempFolder folder;
    for (const Sampling& sampling : kSamplings) {
        for (const int percent : {20, 55, 90}) {
            SCOPED_TRACE(testing::Message() << sampling.name << " cut at " << percent << " %");
            testkit::JpegRecipe recipe = testkit::PatternJpeg(45, 150, sampling.components, 80);
            recipe.lumaXSampling = sampling.lumaAcross;
            recipe.lumaYSampling = sampling.lumaDown;
            Bytes file = testkit::EncodeJpeg(recipe);
            file.resize(file.size() * percent / 100);
            const std::string path = folder.Path("cut.jpg");
            fixtures::WriteFile(path, file);
            const std::vector<Bytes> expected = fixtures::DecodeJpegRgb(file);

            LineCheck check(expected);
            rastra::SimpleImageLoader watched, plain;
            watched.SetDecodeWatcher(&check);
            rastra::GDIImage a, b;
            ASSERT_TRUE(watched.Load(path, a, rastra::ffJPEG, true));
            ASSERT_TRUE(plain.Load(path, b, rastra::ffJPEG, true));
            EXPECT_EQ(fixtures::LinesFromTop(a), expected);
            EXPECT_EQ(watched.LastProblem().Kind, rastra::ReadFailure::Damaged);
            EXPECT_EQ(watched.LastProblem().Detail, "truncated");
            EXPECT_EQ(plain.LastProblem().Kind, watched.LastProblem().Kind);
            EXPECT_EQ(plain.LastProblem().Detail, watched.LastProblem().Detail);
            ASSERT_FALSE(check.counts.empty());
            EXPECT_EQ(check.counts.back(), 150);
        }
    }
}

TEST(JpegBands, AFileRefusedBeforeItsLinesTellsNothing) {
    fixtures::TempFolder folder;
    Bytes file = fixtures::EncodeJpeg(16, 16, 3);
    file.resize(100); // inside the tables
    const std::string path = folder.Path("head.jpg");
    fixtures::WriteFile(path, file);
    LineCheck check({});
    rastra::SimpleImageLoader loader;
    loader.SetDecodeWatcher(&check);
    rastra::GDIImage picture;
    EXPECT_FALSE(loader.Load(path, picture, rastra::ffJPEG, true));
    EXPECT_EQ(check.started, 0);
    EXPECT_TRUE(check.counts.empty());
}

} // namespace
