// The engine against the plain pipeline kept under reference/: loading, whole runs and
// rectangle runs at the picture's borders, rendering with noise and contrast, on generated
// pictures of many sizes and on every corner of the slider grid, with one thread and with
// several. Planes, rendered bytes, handed-back rectangles, progress steps and the uniform
// generator's state afterwards must all be identical. Also the building blocks of the fast
// render: the sample table, the generator's jump-ahead and the colour tables.
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/colour_conversion.h"
#include "engine/colour_tables.h"
#include "engine/gaussian_noise.h"
#include "engine/jpeg_fixer.h"
#include "engine/parameters.h"
#include "engine/render_rows.h"
#include "imaging/image.h"
#include "reference/plain_fixer.h"
#include "test_planes.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/temp_folder.h"
#include "wide_lanes_choice.h"

namespace {

const int kSliderCorners[] = {0, 1, 3, 4, 24, 25, 49, 50, 74, 75, 99, 100};

class FastEngine : public testing::Test {
protected:
    void SetUp() override { saved = Randomizer::GetUniformState(); }
    void TearDown() override { Randomizer::SetUniformState(saved); }
    std::uint32_t saved = 0;
};

TEST(FastNoise, SampleTableMatchesTheSearch) {
    const std::pair<double, double> generators[] = {{0.33, 0.01}, {0.5, 0.02}, {0.2, 0.005}};
    for (auto [spread, step] : generators) {
        const Randomizer::AGaussianNoise noise(spread, step);
        const std::vector<double> all = noise.AllSamples();
        ASSERT_EQ(all.size(), 32768u);
        for (int r = 0; r < 32768; ++r)
            ASSERT_EQ(all[static_cast<std::size_t>(r)], noise.SampleFor(r)) << spread << " r " << r;
    }
}

TEST_F(FastEngine, JumpAheadMatchesSteppingTheGenerator) {
    for (std::uint32_t start : {1u, 0u, 12345u, 0xFFFFFFFFu}) {
        Randomizer::SetUniformState(start);
        std::uint64_t stepped = 0;
        for (std::uint64_t n : {0u, 1u, 2u, 3u, 15u, 16u, 17u, 1000u, 65537u}) {
            for (; stepped < n; ++stepped)
                Randomizer::UniformRandom();
            EXPECT_EQ(Randomizer::AdvanceUniformState(start, n), Randomizer::GetUniformState())
                << start << " + " << n;
        }
        // The generator has full period 2^32.
        EXPECT_EQ(Randomizer::AdvanceUniformState(start, std::uint64_t{1} << 32), start);
    }
}

TEST(FastColour, TablesGiveTheConversionForEveryInput) {
    const JPEG::ColourTables& tables = JPEG::SharedColourTables();
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            for (int y = 0; y < 256; ++y) {
                const auto Cb = static_cast<unsigned char>(cb), Cr = static_cast<unsigned char>(cr),
                           Y = static_cast<unsigned char>(y);
                const JPEG::Rgb plain = JPEG::YCbCrToRgb(Cb, Cr, Y);
                const JPEG::Rgb fast = tables.Convert(Cb, Cr, Y);
                ASSERT_TRUE(plain.R == fast.R && plain.G == fast.G && plain.B == fast.B)
                    << cb << "," << cr << "," << y;
            }
        }
    }
}

// The render's integer shifts against the plain conversion and stretch, for every colour:
// no noise (amplitude 0), the identity stretch for every Cb, then the other byte order and
// two other stretches for every eleventh Cb; one row of all Cr and Y values per Cb.
TEST(FastColour, RenderedRowGivesThePlainConversionAndStretch) {
    struct Stretch {
        double factor;
        std::int32_t mid[3];
        bool bgr;
        int cbStep;
    };
    const Stretch stretches[] = {{1.0, {0, 0, 0}, true, 1},
                                 {1.0, {0, 0, 0}, false, 11},
                                 {1.37, {97, 130, 161}, true, 11},
                                 {0.55, {255, 3, 128}, false, 11}};
    std::vector<unsigned char> cb(65536), cr(65536), y(65536), out(3 * 65536);
    for (int i = 0; i < 65536; ++i) {
        cr[i] = static_cast<unsigned char>(i >> 8);
        y[i] = static_cast<unsigned char>(i & 255);
    }
    // The AVX2 path where the processor has it, then the other one on every eleventh Cb.
    for (bool wide : {true, false}) {
        for (const Stretch& stretch : stretches) {
            const enginetest::WideLanesChoice choice(wide);
            const int cbStep = wide ? stretch.cbStep : 11;
            const bool bgr = stretch.bgr;
            JPEG::RenderSettings settings;
            settings.ContrastFactor = stretch.factor;
            std::copy(stretch.mid, stretch.mid + 3, settings.ChannelMid);
            settings.Bgr = bgr;
            const JPEG::RowRenderer renderer(settings);
            for (int b = 0; b < 256; b += cbStep) {
                std::fill(cb.begin(), cb.end(), static_cast<unsigned char>(b));
                renderer.Render(cb.data(), cr.data(), y.data(), 65536, 1u, out.data());
                for (int i = 0; i < 65536; ++i) {
                    const JPEG::Rgb rgb = JPEG::YCbCrToRgb(cb[i], cr[i], y[i]);
                    const int v[3] = {rgb.R, rgb.G, rgb.B};
                    unsigned char expected[3];
                    for (int c = 0; c < 3; ++c) {
                        const double mid = stretch.mid[c];
                        const double t = mid + (v[c] - mid) * stretch.factor;
                        expected[c] = t > 255 ? 255 : t < 0 ? 0 : static_cast<unsigned char>(t);
                    }
                    const unsigned char* pixel = &out[3 * static_cast<std::size_t>(i)];
                    ASSERT_TRUE(pixel[bgr ? 2 : 0] == expected[0] && pixel[1] == expected[1] &&
                                pixel[bgr ? 0 : 2] == expected[2])
                        << "Cb " << b << " Cr " << int{cr[i]} << " Y " << int{y[i]} << " factor "
                        << stretch.factor << (bgr ? " BGR" : " RGB") << (wide ? " wide" : "");
                }
            }
        }
    }
}

TEST(FastColour, RowConversionGivesThePixelConversion) {
    // Every colour, a row of 256 blue values at a time, in both byte orders, through the
    // conversion this processor runs and through the portable one.
    std::vector<unsigned char> row(3 * 256), cb(256), cr(256), y(256);
    for (auto convert : {&JPEG::RgbRowToYCbCr, &JPEG::RgbRowToYCbCrPortable})
        for (bool bgr : {true, false}) {
            for (int r = 0; r < 256; ++r) {
                for (int g = 0; g < 256; ++g) {
                    for (int b = 0; b < 256; ++b) {
                        row[3 * b + (bgr ? 2 : 0)] = static_cast<unsigned char>(r);
                        row[3 * b + 1] = static_cast<unsigned char>(g);
                        row[3 * b + (bgr ? 0 : 2)] = static_cast<unsigned char>(b);
                    }
                    convert(row.data(), bgr, 256, cb.data(), cr.data(), y.data());
                    for (int b = 0; b < 256; ++b) {
                        const JPEG::YCbCr v = JPEG::RgbToYCbCr(static_cast<unsigned char>(r),
                                                               static_cast<unsigned char>(g),
                                                               static_cast<unsigned char>(b));
                        ASSERT_TRUE(v.Cb == cb[b] && v.Cr == cr[b] && v.Y == y[b])
                            << r << "," << g << "," << b;
                    }
                }
            }
        }
}

enum class Content { Blocky, Noisy, Flat, Gradient };

std::vector<unsigned char> Pixels(int w, int h, Content content, std::uint32_t seed) {
    std::vector<unsigned char> rgb =
        enginetest::NoiseBytes(static_cast<std::size_t>(w) * h * 3, seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
            for (int c = 0; c < 3; ++c) {
                int v = p[c];
                if (content == Content::Blocky)
                    v = 40 + (x / 8 * 23 + y / 8 * 11 + c * 50) % 150 + v % 6;
                else if (content == Content::Flat)
                    v = 90 + 40 * c;
                else if (content == Content::Gradient)
                    v = (x * 2 + y * 3 + c * 60) % 256;
                p[c] = static_cast<unsigned char>(v);
            }
        }
    }
    return rgb;
}

struct Picture {
    int w, h;
    Content content;
    int quality;
};

// The same picture and file loaded into the engine and into the plain pipeline.
struct Engines {
    JPEG::DJpegFixer fast;
    reference::PlainFixer plain;
    rastra::GDIImage picture;
    int w = 0, h = 0;

    void Load(const Picture& p, std::uint32_t seed) {
        w = p.w;
        h = p.h;
        const std::vector<unsigned char> rgb = Pixels(w, h, p.content, seed);
        testkit::JpegRecipe recipe;
        recipe.width = w;
        recipe.height = h;
        recipe.quality = p.quality;
        recipe.pixels = rgb;
        const std::string file = testkit::TempPath("fast-" + std::to_string(seed) + ".jpg");
        ASSERT_TRUE(testkit::WriteJpeg(file, recipe));
        picture.Create(w, h, rastra::ifBGR, rastra::st8, rastra::orTopDown);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* s = &rgb[3 * (static_cast<std::size_t>(y) * w + x)];
                unsigned char* d = picture.m_ppRows[y] + 3 * x;
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
            }
        }
        ASSERT_TRUE(fast.LoadPicture(picture, file));
        ASSERT_TRUE(plain.LoadPicture(picture, file));
        ASSERT_EQ(fast.PaddedWidth, plain.PaddedWidth);
        ASSERT_EQ(fast.PaddedHeight, plain.PaddedHeight);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(fast.ChannelMid[c], plain.ChannelMid[c]);
        ASSERT_EQ(Planes(false), plain.Source);
        ASSERT_EQ(Planes(true), plain.Work);
    }

    std::vector<unsigned char> Planes(bool work) const {
        std::vector<unsigned char> all;
        const std::size_t size = static_cast<std::size_t>(fast.PaddedWidth) * fast.PaddedHeight;
        for (int p = 0; p < 3; ++p) {
            const unsigned char* plane = work ? fast.WorkPlane(p) : fast.SourcePlane(p);
            all.insert(all.end(), plane, plane + size);
        }
        return all;
    }

    void SetSliders(int blotch, int artifacts, int contrast, int crispness) {
        const JPEG::RawParameters raw =
            JPEG::ParametersFromSliders(blotch, artifacts, contrast, crispness);
        fast.SetParameters(raw);
        plain.SetParameters(raw);
    }
};

void Record(void* handle, int step) {
    static_cast<std::vector<int>*>(handle)->push_back(step);
}

std::vector<unsigned char> Bytes(const rastra::Image& picture) {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < picture.m_nHeight; ++y)
        bytes.insert(bytes.end(), picture.m_ppRows[y], picture.m_ppRows[y] + 3 * picture.m_nWidth);
    return bytes;
}

struct Rect {
    int x0, y0, x1, y1;
};

// One run and render on both; everything observable must agree. A null rect is a whole
// run (ProcessAll + RenderAll), otherwise ProcessRect + RenderRect of the snapped rectangle.
void ExpectSameRun(Engines& e, const Rect* rect, std::uint32_t seed) {
    std::vector<int> fastSteps, plainSteps;
    e.fast.SetProgress(Record, &fastSteps);
    e.plain.SetProgress(Record, &plainSteps);
    // Render targets that start different from the picture, as a preview buffer does.
    rastra::GDIImage fastResult, plainResult;
    fastResult.Assign(e.picture);
    plainResult.Assign(e.picture);

    Rect fr{}, pr{};
    if (rect == nullptr) {
        e.fast.ProcessAll();
        e.plain.ProcessAll();
    } else {
        fr = pr = *rect;
        e.fast.ProcessRect(fr.x0, fr.y0, fr.x1, fr.y1);
        e.plain.ProcessRect(pr.x0, pr.y0, pr.x1, pr.y1);
        ASSERT_EQ(std::vector<int>({fr.x0, fr.y0, fr.x1, fr.y1}),
                  std::vector<int>({pr.x0, pr.y0, pr.x1, pr.y1}));
    }
    ASSERT_EQ(e.Planes(true), e.plain.Work);

    Randomizer::SetUniformState(seed);
    const bool fastOk = rect == nullptr
                            ? e.fast.RenderAll(&fastResult)
                            : e.fast.RenderRect(&fastResult, fr.x0, fr.y0, fr.x1, fr.y1);
    const std::uint32_t fastState = Randomizer::GetUniformState();
    Randomizer::SetUniformState(seed);
    const bool plainOk = rect == nullptr
                             ? e.plain.RenderAll(&plainResult)
                             : e.plain.RenderRect(&plainResult, pr.x0, pr.y0, pr.x1, pr.y1);
    ASSERT_EQ(fastOk, plainOk);
    EXPECT_EQ(fastState, Randomizer::GetUniformState());
    ASSERT_EQ(Bytes(fastResult), Bytes(plainResult));
    EXPECT_EQ(fastSteps, plainSteps);
    e.fast.SetProgress(nullptr, nullptr);
    e.plain.SetProgress(nullptr, nullptr);
}

TEST_F(FastEngine, WholeRunsOnEveryCornerOfTheSliderGrid) {
    Engines e;
    e.Load({61, 45, Content::Blocky, 30}, 1);
    e.fast.SetThreads(3);
    std::uint32_t seed = 7;
    // The repair sliders act in ProcessAll, the other two only in the render: each pair
    // goes through all its corner combinations, the other pair cycling along.
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) {
            SCOPED_TRACE(testing::Message() << "corners " << i << ", " << j);
            e.SetSliders(kSliderCorners[i], kSliderCorners[j], kSliderCorners[(i + j) % 12],
                         kSliderCorners[(i * 5 + j) % 12]);
            ExpectSameRun(e, nullptr, ++seed);
            e.SetSliders(kSliderCorners[(i + j) % 12], kSliderCorners[(i * 7 + j) % 12],
                         kSliderCorners[i], kSliderCorners[j]);
            ExpectSameRun(e, nullptr, ++seed);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(FastEngine, PicturesOfManySizesAndKindsWithEveryThreadCount) {
    const Picture pictures[] = {
        {1, 1, Content::Noisy, 90},      {5, 3, Content::Gradient, 50},
        {8, 8, Content::Flat, 30},       {17, 9, Content::Blocky, 30},
        {37, 23, Content::Noisy, 90},    {64, 48, Content::Blocky, 20},
        {100, 7, Content::Gradient, 75}, {131, 77, Content::Noisy, 30},
        {9, 140, Content::Blocky, 40},
    };
    const int sliders[][4] = {
        {20, 20, 0, 4}, {100, 100, 100, 100}, {4, 25, 49, 75}, {75, 50, 1, 0}};
    std::uint32_t seed = 100;
    for (const Picture& p : pictures) {
        Engines e;
        e.Load(p, ++seed);
        if (HasFatalFailure())
            return;
        for (int threads : {1, 2, 5, 0}) {
            e.fast.SetThreads(threads);
            for (const auto& s : sliders) {
                SCOPED_TRACE(testing::Message()
                             << p.w << "x" << p.h << " threads " << threads << " sliders " << s[0]
                             << "," << s[1] << "," << s[2] << "," << s[3]);
                e.SetSliders(s[0], s[1], s[2], s[3]);
                ExpectSameRun(e, nullptr, ++seed);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

// The bottom-up render writes the same picture, steps and generator state; each band it
// hands over is finished when handed over, and the bands run from the bottom line to the top.
TEST_F(FastEngine, BottomUpRenderHandsOverFinishedBandsFromTheBottom) {
    const Picture pictures[] = {
        {1, 1, Content::Noisy, 90}, {23, 17, Content::Gradient, 50}, {40, 61, Content::Blocky, 30}};
    std::uint32_t seed = 300;
    for (const Picture& p : pictures) {
        Engines e;
        e.Load(p, ++seed);
        if (HasFatalFailure())
            return;
        e.SetSliders(20, 20, 49, 4);
        e.fast.ProcessAll();
        e.plain.ProcessAll();
        rastra::GDIImage plainResult;
        plainResult.Assign(e.picture);
        std::vector<int> plainSteps;
        e.plain.SetProgress(Record, &plainSteps);
        Randomizer::SetUniformState(++seed);
        ASSERT_TRUE(e.plain.RenderAll(&plainResult));
        const std::uint32_t plainState = Randomizer::GetUniformState();
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << p.w << "x" << p.h << " threads " << threads);
            e.fast.SetThreads(threads);
            rastra::GDIImage fastResult;
            fastResult.Assign(e.picture);
            std::vector<int> fastSteps;
            e.fast.SetProgress(Record, &fastSteps);
            int expectedEnd = p.h;
            bool bandsFinished = true;
            Randomizer::SetUniformState(seed);
            ASSERT_TRUE(e.fast.RenderAllBottomUp(&fastResult, [&](int top, int end) {
                EXPECT_EQ(end, expectedEnd);
                EXPECT_LT(top, end);
                expectedEnd = top;
                for (int y = top; y < end; ++y) {
                    bandsFinished = bandsFinished && std::equal(fastResult.m_ppRows[y],
                                                                fastResult.m_ppRows[y] + 3 * p.w,
                                                                plainResult.m_ppRows[y]);
                }
            }));
            EXPECT_EQ(expectedEnd, 0);
            EXPECT_TRUE(bandsFinished);
            EXPECT_EQ(Randomizer::GetUniformState(), plainState);
            EXPECT_EQ(Bytes(fastResult), Bytes(plainResult));
            EXPECT_EQ(fastSteps, plainSteps);
            e.fast.SetProgress(nullptr, nullptr);
        }
    }
}

TEST_F(FastEngine, RectangleRunsAtTheBordersAndAfterEachOther) {
    // Previews of 100 x 100 and smaller squares at the corners, edges and beyond, each run
    // following the previous one on the same engines, whole runs in between: every run
    // must leave the work planes as the plain run that starts from the source does.
    const Picture pictures[] = {{131, 77, Content::Blocky, 30},
                                {45, 203, Content::Noisy, 60},
                                {16, 16, Content::Blocky, 30}};
    std::uint32_t seed = 500;
    for (const Picture& p : pictures) {
        Engines e;
        e.Load(p, ++seed);
        if (HasFatalFailure())
            return;
        e.fast.SetThreads(3);
        const int w = p.w, h = p.h;
        const Rect rects[] = {
            {10, 10, 110, 110},
            {w - 30, h - 30, w + 70, h + 70},
            {-50, -50, 50, 50},
            {w - 3, -20, w + 97, 80},
            {-20, h - 5, 80, h + 95},
            {w / 2 - 50, h / 2 - 50, w / 2 + 50, h / 2 + 50},
            {w + 10, h + 10, w + 110, h + 110},
            {3, 5, 4, 6},
        };
        int k = 0;
        for (const Rect& r : rects) {
            SCOPED_TRACE(testing::Message() << p.w << "x" << p.h << " rect " << r.x0 << "," << r.y0
                                            << "," << r.x1 << "," << r.y1);
            e.SetSliders(kSliderCorners[k % 12], kSliderCorners[(k * 5 + 3) % 12],
                         kSliderCorners[(k * 7 + 1) % 12], kSliderCorners[(k * 3 + 2) % 12]);
            ++k;
            ExpectSameRun(e, &r, ++seed);
            if (k % 3 == 0)
                ExpectSameRun(e, nullptr, ++seed);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(FastEngine, StatisticsReadByTheCallerLoadAsTheFileDoes) {
    Engines e;
    e.Load({45, 31, Content::Blocky, 30}, 950);
    const std::string file = testkit::TempPath("fast-950.jpg");
    JPEG::DJpegMetrics metrics;
    ASSERT_TRUE(metrics.ReadJpegFile(file));
    JPEG::DJpegFixer byCaller;
    ASSERT_TRUE(byCaller.LoadPicture(e.picture, metrics));
    EXPECT_EQ(byCaller.Metrics().WidthInBlocks(), e.fast.Metrics().WidthInBlocks());
    // Statistics that hold no grid (a failed read) are refused, and nothing changes.
    EXPECT_FALSE(byCaller.LoadPicture(e.picture, JPEG::DJpegMetrics()));
    const JPEG::RawParameters raw = JPEG::ParametersFromSliders(60, 80, 20, 30);
    for (JPEG::DJpegFixer* engine : {&byCaller, &e.fast}) {
        engine->SetParameters(raw);
        engine->ProcessAll();
    }
    const std::size_t size = static_cast<std::size_t>(e.fast.PaddedWidth) * e.fast.PaddedHeight;
    for (int p = 0; p < 3; ++p) {
        ASSERT_TRUE(
            std::equal(e.fast.WorkPlane(p), e.fast.WorkPlane(p) + size, byCaller.WorkPlane(p)))
            << "plane " << p;
    }
}

TEST_F(FastEngine, RenderValuesSetDirectlyOutsideTheSliderRanges) {
    // The parameter members are public: a caller may store what SetParameters never would.
    Engines e;
    e.Load({37, 29, Content::Noisy, 50}, 900);
    e.fast.SetThreads(2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double probability, amplitude, contrast;
    };
    // Amplitudes whose samples reach far past 0..255, and 100, whose samples of a step of
    // 0.01 lie on or next to integers.
    const Case cases[] = {{-0.5, 5, 1}, {nan, 5, 1},    {2.0, 5, 1},   {-0.0, 9, 1}, {0.25, -4, 1},
                          {1, 25, 1},   {1, 5, 0.5},    {1, 5, 3.0},   {0.7, 5, -2}, {1e-9, 5, 1.7},
                          {1, 300, 1},  {1, -300, 1.2}, {0.9, 100, 1}, {1, 0, 1},    {1, nan, 1}};
    std::uint32_t seed = 31;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.probability << " " << c.amplitude << " " << c.contrast);
        for (auto* parameters : {&e.fast.NoiseProbability, &e.plain.NoiseProbability})
            *parameters = c.probability;
        for (auto* parameters : {&e.fast.NoiseAmplitude, &e.plain.NoiseAmplitude})
            *parameters = c.amplitude;
        for (auto* parameters : {&e.fast.ContrastFactor, &e.plain.ContrastFactor})
            *parameters = c.contrast;
        for (bool wide : {true, false}) {
            const enginetest::WideLanesChoice choice(wide);
            ExpectSameRun(e, nullptr, ++seed);
            if (HasFatalFailure())
                return;
        }
    }
}

} // namespace
