// Loading while the picture decodes: the bands of lines converted as the decoder hands
// them over, on one thread or several, must give the planes, channel middles and block
// statistics the plain load gives of the decoded picture, for every sampling and for sizes
// that are no multiple of a block or a band; a decode cut short in its scan loads the
// partial picture as the plain load does; any failure leaves the engine as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/jpeg_fixer.h"
#include "engine/jpeg_metrics.h"
#include "imagefiles/decode_watcher.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"
#include "reference/plain_fixer.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/picture_compare.h"
#include "testkit/temp_folder.h"
#include "testkit/test_pictures.h"

namespace {

std::vector<unsigned char> Planes(const JPEG::DJpegFixer& engine, bool work) {
    std::vector<unsigned char> all;
    const std::size_t size = static_cast<std::size_t>(engine.PaddedWidth) * engine.PaddedHeight;
    for (int p = 0; p < 3; ++p) {
        const unsigned char* plane = work ? engine.WorkPlane(p) : engine.SourcePlane(p);
        if (plane != nullptr)
            all.insert(all.end(), plane, plane + size);
    }
    return all;
}

void ExpectSameGrid(const JPEG::DJpegMetrics& a, const JPEG::DJpegMetrics& b) {
    ASSERT_EQ(a.WidthInBlocks(), b.WidthInBlocks());
    ASSERT_EQ(a.HeightInBlocks(), b.HeightInBlocks());
    for (int r = 0; r < a.HeightInBlocks(); ++r) {
        for (int c = 0; c < a.WidthInBlocks(); ++c) {
            int ca = 0, cb = 0;
            ASSERT_EQ(a.BlockClassAt(c, r, &ca), b.BlockClassAt(c, r, &cb)) << c << ", " << r;
            ASSERT_EQ(ca, cb) << c << ", " << r;
        }
    }
}

// Decodes through the loader with the engine's watcher; the reader's problem is kept.
struct WatchedDecode {
    explicit WatchedDecode(std::string path) : file(std::move(path)) {}
    std::string file;
    bool watch = true;
    rastra::ReadProblem problem;

    bool operator()(rastra::Image& picture, rastra::DecodeWatcher& watcher) {
        rastra::SimpleImageLoader loader;
        if (watch)
            loader.SetDecodeWatcher(&watcher);
        const bool decoded = loader.Load(file, picture, rastra::ffJPEG, true);
        problem = loader.LastProblem();
        return decoded;
    }
};

// When work beside the decode gives its memory back, and with it when the work planes
// start to be written alongside the source planes: never during the decode, from the
// start, or half way through the picture's lines.
enum class Beside { Never, FromTheStart, HalfWay };

// Tells the engine's watcher everything, and sets the flag once half the lines are told.
class HalfWayFlag : public rastra::DecodeWatcher {
public:
    HalfWayFlag(rastra::DecodeWatcher& engine, std::atomic<bool>& flag)
        : m_Engine(engine), m_Flag(flag) {}
    void Started(rastra::Image& picture) override {
        m_nHeight = picture.m_nHeight;
        m_Engine.Started(picture);
    }
    void LinesDone(int lines) override {
        if (2 * lines >= m_nHeight)
            m_Flag = true;
        m_Engine.LinesDone(lines);
    }

private:
    rastra::DecodeWatcher& m_Engine;
    std::atomic<bool>& m_Flag;
    int m_nHeight = 0;
};

// Loads `file` while it decodes; the statistics are read from the file after the decode.
bool LoadWhileDecoding(JPEG::DJpegFixer& engine, rastra::GDIImage& picture, WatchedDecode& decode,
                       Beside beside = Beside::Never) {
    std::atomic<bool> done{beside == Beside::FromTheStart};
    return engine.LoadWhileDecoding(
        picture,
        [&](rastra::DecodeWatcher& watcher) {
            HalfWayFlag halfWay(watcher, done);
            return beside == Beside::HalfWay ? decode(picture, halfWay) : decode(picture, watcher);
        },
        [&](JPEG::DJpegMetrics& metrics) { return metrics.ReadJpegFile(decode.file); }, done);
}

// The plain oracle's load of the picture the loader gives without a watcher.
void ExpectPlainLoad(const JPEG::DJpegFixer& engine, const rastra::GDIImage& picture,
                     const std::string& file) {
    rastra::SimpleImageLoader loader;
    rastra::GDIImage decoded;
    ASSERT_TRUE(loader.Load(file, decoded, rastra::ffJPEG, true));
    EXPECT_TRUE(testkit::SamePixels(picture, decoded));
    reference::PlainFixer plain;
    ASSERT_TRUE(plain.LoadPicture(decoded, file));
    ASSERT_EQ(engine.PaddedWidth, plain.PaddedWidth);
    ASSERT_EQ(engine.PaddedHeight, plain.PaddedHeight);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(engine.ChannelMid[c], plain.ChannelMid[c]) << "channel " << c;
    EXPECT_EQ(Planes(engine, false), plain.Source);
    EXPECT_EQ(Planes(engine, true), plain.Work);
    ExpectSameGrid(engine.Metrics(), plain.Metrics);
}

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

std::string WriteFile(const testkit::TempFolder& folder, const Sampling& sampling, int w, int h,
                      int quality, std::size_t percentKept = 100) {
    testkit::JpegRecipe recipe = testkit::PatternJpeg(w, h, sampling.components, quality);
    if (sampling.components == 3)
        recipe.pixels = testkit::ScenePixels(w, h);
    recipe.lumaXSampling = sampling.lumaAcross;
    recipe.lumaYSampling = sampling.lumaDown;
    testkit::Bytes bytes = testkit::EncodeJpeg(recipe);
    bytes.resize(bytes.size() * percentKept / 100);
    const std::string path = folder.Path("file.jpg");
    testkit::WriteFile(path, bytes);
    return path;
}

TEST(LoadWhileDecoding, GivesThePlainLoadForEverySamplingSizeAndThreadCount) {
    testkit::TempFolder folder;
    // Heights across several bands of 64 lines, and sizes of no multiple of 8 or 16.
    const int sizes[][2] = {{1, 1}, {13, 9}, {37, 21}, {130, 67}, {45, 150}, {200, 129}};
    for (const Sampling& sampling : kSamplings) {
        for (const auto& size : sizes) {
            const std::string file = WriteFile(folder, sampling, size[0], size[1], 35);
            for (const int threads : {1, 2, 5}) {
                for (const Beside beside : {Beside::Never, Beside::FromTheStart, Beside::HalfWay}) {
                    SCOPED_TRACE(testing::Message()
                                 << sampling.name << " " << size[0] << "x" << size[1] << " threads "
                                 << threads << " beside " << static_cast<int>(beside));
                    JPEG::DJpegFixer engine;
                    engine.SetThreads(threads);
                    rastra::GDIImage picture;
                    WatchedDecode decode(file);
                    ASSERT_TRUE(LoadWhileDecoding(engine, picture, decode, beside));
                    EXPECT_EQ(decode.problem.Kind, rastra::ReadFailure::None);
                    ExpectPlainLoad(engine, picture, file);
                }
            }
        }
    }
}

TEST(LoadWhileDecoding, ADecodeThatTellsNothingIsConvertedWhole) {
    testkit::TempFolder folder;
    const std::string file = WriteFile(folder, kSamplings[2], 70, 90, 50);
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        JPEG::DJpegFixer engine;
        engine.SetThreads(threads);
        rastra::GDIImage picture;
        WatchedDecode decode(file);
        decode.watch = false;
        ASSERT_TRUE(LoadWhileDecoding(engine, picture, decode));
        ExpectPlainLoad(engine, picture, file);
    }
}

TEST(LoadWhileDecoding, AScanCutShortLoadsThePartialPictureWithItsDamage) {
    testkit::TempFolder folder;
    for (const Sampling& sampling : kSamplings) {
        for (const std::size_t percent : {30, 75}) {
            const std::string file = WriteFile(folder, sampling, 83, 170, 85, percent);
            rastra::SimpleImageLoader plain;
            rastra::GDIImage decoded;
            ASSERT_TRUE(plain.Load(file, decoded, rastra::ffJPEG, true));
            for (const int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message()
                             << sampling.name << " cut at " << percent << " % threads " << threads);
                JPEG::DJpegFixer engine;
                engine.SetThreads(threads);
                rastra::GDIImage picture;
                WatchedDecode decode(file);
                ASSERT_TRUE(LoadWhileDecoding(engine, picture, decode));
                EXPECT_EQ(decode.problem.Kind, rastra::ReadFailure::Damaged);
                EXPECT_EQ(decode.problem.Kind, plain.LastProblem().Kind);
                EXPECT_EQ(decode.problem.Detail, plain.LastProblem().Detail);
                ExpectPlainLoad(engine, picture, file);
            }
        }
    }
}

// An engine loaded with one picture, to see that a failed load keeps it.
struct LoadedEngine {
    JPEG::DJpegFixer engine;
    std::vector<unsigned char> source;
    explicit LoadedEngine(const std::string& file, int threads) {
        engine.SetThreads(threads);
        rastra::GDIImage picture;
        WatchedDecode decode(file);
        EXPECT_TRUE(LoadWhileDecoding(engine, picture, decode));
        source = Planes(engine, false);
    }
};

TEST(LoadWhileDecoding, FailuresLeaveTheEngineAsItWas) {
    testkit::TempFolder folder;
    const std::string good = WriteFile(folder, kSamplings[2], 40, 100, 50);
    const std::string other = folder.Path("other.jpg");
    {
        testkit::JpegRecipe recipe = testkit::PatternJpeg(90, 140, 3, 50);
        testkit::WriteFile(other, testkit::EncodeJpeg(recipe));
    }
    const std::string header = folder.Path("header.jpg");
    {
        testkit::Bytes bytes = testkit::ReadFile(other);
        bytes.resize(120);
        testkit::WriteFile(header, bytes);
    }
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "threads " << threads);
        // The decode fails.
        {
            LoadedEngine loaded(good, threads);
            rastra::GDIImage picture;
            WatchedDecode decode(header);
            EXPECT_FALSE(LoadWhileDecoding(loaded.engine, picture, decode));
            EXPECT_NE(decode.problem.Kind, rastra::ReadFailure::None);
            EXPECT_EQ(Planes(loaded.engine, false), loaded.source);
        }
        // The decode throws half way, after lines were handed over: no thread is left
        // waiting, and the exception comes out.
        {
            LoadedEngine loaded(good, threads);
            rastra::GDIImage picture;
            const auto throwing = [&](rastra::DecodeWatcher& watcher) -> bool {
                testkit::MakeScene(picture, 60, 200);
                watcher.Started(picture);
                watcher.LinesDone(130);
                throw std::runtime_error("disk gone");
            };
            const std::atomic<bool> done{false};
            EXPECT_THROW(loaded.engine.LoadWhileDecoding(
                             picture, throwing, [](JPEG::DJpegMetrics&) { return true; }, done),
                         std::runtime_error);
            EXPECT_EQ(Planes(loaded.engine, false), loaded.source);
        }
        // The finish step refuses, or gives no statistics.
        for (const bool finished : {false, true}) {
            LoadedEngine loaded(good, threads);
            rastra::GDIImage picture;
            WatchedDecode decode(other);
            const std::atomic<bool> done{true};
            EXPECT_FALSE(loaded.engine.LoadWhileDecoding(
                picture, [&](rastra::DecodeWatcher& watcher) { return decode(picture, watcher); },
                [&](JPEG::DJpegMetrics&) { return finished; }, done));
            EXPECT_EQ(Planes(loaded.engine, false), loaded.source);
        }
        // The picture is beyond the budget: the engine says why.
        {
            LoadedEngine loaded(good, threads);
            rastra::PictureBudget budget;
            budget.MaxPixels = 90 * 140 - 1;
            loaded.engine.SetBudget(budget);
            rastra::GDIImage picture;
            WatchedDecode decode(other);
            EXPECT_FALSE(LoadWhileDecoding(loaded.engine, picture, decode));
            EXPECT_EQ(loaded.engine.LoadProblem().Kind, rastra::ReadFailure::TooLarge);
            EXPECT_EQ(Planes(loaded.engine, false), loaded.source);
        }
    }
}

} // namespace
