#include "engine/jpeg_fixer.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>

#include <gtest/gtest.h>

#include "engine/colour_conversion.h"
#include "engine/gaussian_noise.h"
#include "imaging/image.h"
#include "test_planes.h"
#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/temp_folder.h"

namespace {

using testkit::TempPath;
using Rgb = std::array<unsigned char, 3>;
using PixelFunction = std::function<Rgb(int x, int y)>;

// A GDIImage of the given layout holding rgb(x, y) at picture pixel (x, y).
std::unique_ptr<rastra::GDIImage> MakePicture(int w, int h, const PixelFunction& rgb,
                                              int format = rastra::ifBGR,
                                              int orientation = rastra::orTopDown) {
    auto picture = std::make_unique<rastra::GDIImage>();
    picture->Create(w, h, format, rastra::st8, orientation);
    EXPECT_TRUE(picture->IsValid());
    for (int y = 0; y < h; ++y) {
        const int row = orientation == rastra::orBottomUp ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            const Rgb v = rgb(x, y);
            unsigned char* p = picture->m_ppRows[row] + 3 * x;
            const bool bgr = format == rastra::ifBGR;
            p[0] = bgr ? v[2] : v[0];
            p[1] = v[1];
            p[2] = bgr ? v[0] : v[2];
        }
    }
    return picture;
}

// Picture pixel (x, y) of a rendered ifBGR / ifRGB picture as R, G, B.
Rgb PixelAt(const rastra::Image& picture, int x, int y) {
    const unsigned char* p = picture.LineFromTop(y) + 3 * x;
    if (picture.m_nFormat == rastra::ifBGR)
        return {p[2], p[1], p[0]};
    return {p[0], p[1], p[2]};
}

PixelFunction Noise(int w, int h, std::uint32_t seed) {
    auto bytes = std::make_shared<std::vector<unsigned char>>(
        enginetest::NoiseBytes(static_cast<std::size_t>(w) * h * 3, seed));
    return [bytes, w](int x, int y) {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * w + x);
        return Rgb{(*bytes)[i], (*bytes)[i + 1], (*bytes)[i + 2]};
    };
}

// Smooth content with blocky steps, as a JPEG would carry.
PixelFunction Blocky() {
    return [](int x, int y) {
        const int v = 60 + (x / 8) * 5 % 90 + (y / 8) * 7 % 80 + (x * y) % 5;
        return Rgb{static_cast<unsigned char>(v), static_cast<unsigned char>(v + 10),
                   static_cast<unsigned char>(255 - v)};
    };
}

// The JPEG file the picture "came from": the same pixels encoded with libjpeg.
std::string JpegOf(const std::string& name, int w, int h, const PixelFunction& rgb) {
    testkit::JpegRecipe recipe;
    recipe.width = w;
    recipe.height = h;
    recipe.quality = 50;
    recipe.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb v = rgb(x, y);
            std::copy(v.begin(), v.end(), recipe.pixels.begin() + 3 * (y * w + x));
        }
    }
    const std::string path = TempPath(name + ".jpg");
    EXPECT_TRUE(testkit::WriteJpeg(path, recipe));
    return path;
}

std::vector<unsigned char> Planes(const JPEG::DJpegFixer& engine, bool work) {
    const std::size_t size = static_cast<std::size_t>(engine.PaddedWidth) * engine.PaddedHeight;
    std::vector<unsigned char> all;
    for (int p = 0; p < 3; ++p) {
        const unsigned char* plane = work ? engine.WorkPlane(p) : engine.SourcePlane(p);
        all.insert(all.end(), plane, plane + size);
    }
    return all;
}

class UniformGuard : public testing::Test {
protected:
    void SetUp() override { saved = Randomizer::GetUniformState(); }
    void TearDown() override { Randomizer::SetUniformState(saved); }
    std::uint32_t saved = 0;
};

TEST(ColourConversion, Examples) {
    struct Case {
        Rgb rgb;
        unsigned char cb, cr, y;
    };
    const Case cases[] = {
        {{0, 0, 0}, 128, 128, 0},    {{255, 255, 255}, 128, 128, 255},
        {{0, 0, 255}, 255, 107, 29}, // Cb 256 stored as 255
        {{255, 0, 0}, 85, 255, 76},  // Cr 256 stored as 255
        {{1, 0, 0}, 128, 128, 0},    // Y 0: neutral chroma
    };
    for (const Case& c : cases) {
        const JPEG::YCbCr v = JPEG::RgbToYCbCr(c.rgb[0], c.rgb[1], c.rgb[2]);
        EXPECT_EQ(v.Cb, c.cb);
        EXPECT_EQ(v.Cr, c.cr);
        EXPECT_EQ(v.Y, c.y);
    }
    const JPEG::Rgb grey = JPEG::YCbCrToRgb(128, 128, 77);
    EXPECT_EQ(grey.R, 77);
    EXPECT_EQ(grey.G, 77);
    EXPECT_EQ(grey.B, 77);
    const JPEG::Rgb clamped = JPEG::YCbCrToRgb(255, 0, 250); // B over 255, R under 0
    EXPECT_EQ(clamped.B, 255);
    EXPECT_EQ(clamped.R, 71);
    const JPEG::Rgb low = JPEG::YCbCrToRgb(0, 0, 10);
    EXPECT_EQ(low.R, 0);
    EXPECT_EQ(low.B, 0);
}

TEST(DJpegFixer, OnePixelPicture) {
    const PixelFunction one = [](int, int) { return Rgb{200, 100, 50}; };
    auto picture = MakePicture(1, 1, one);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*picture, JpegOf("one", 1, 1, one)));
    EXPECT_EQ(engine.PaddedWidth, 17);
    EXPECT_EQ(engine.PaddedHeight, 17);
    const JPEG::YCbCr v = JPEG::RgbToYCbCr(200, 100, 50);
    const unsigned char expected[3] = {v.Cb, v.Cr, v.Y};
    for (int p = 0; p < 3; ++p) {
        const std::vector<unsigned char> plane(engine.SourcePlane(p), engine.SourcePlane(p) + 289);
        EXPECT_EQ(plane, std::vector<unsigned char>(289, expected[p])) << "plane " << p;
    }
    EXPECT_EQ(engine.ChannelMid[0], 200);
    EXPECT_EQ(engine.ChannelMid[1], 100);
    EXPECT_EQ(engine.ChannelMid[2], 50);
}

TEST(DJpegFixer, BorderRepeatsTheEdgePixels) {
    const PixelFunction f = Noise(5, 3, 21);
    auto picture = MakePicture(5, 3, f);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*picture, JpegOf("border", 5, 3, f)));
    const unsigned char* y = engine.SourcePlane(2);
    for (int py = 0; py < 19; ++py) {
        for (int px = 0; px < 21; ++px) {
            const Rgb v = f(std::clamp(px - 8, 0, 4), std::clamp(py - 8, 0, 2));
            ASSERT_EQ(y[py * 21 + px], JPEG::RgbToYCbCr(v[0], v[1], v[2]).Y) << px << "," << py;
        }
    }
}

TEST_F(UniformGuard, ConstructionValuesReproduceThePicture) {
    const int w = 37, h = 23;
    const PixelFunction f = Noise(w, h, 5);
    auto picture = MakePicture(w, h, f);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*picture, JpegOf("identity", w, h, f)));
    engine.ProcessAll();
    EXPECT_EQ(Planes(engine, true), Planes(engine, false));
    Randomizer::SetUniformState(99);
    rastra::GDIImage result;
    ASSERT_TRUE(engine.RenderAll(&result));
    ASSERT_EQ(result.m_nWidth, w);
    ASSERT_EQ(result.m_nHeight, h);
    EXPECT_EQ(result.m_nFormat, rastra::ifBGR);
    EXPECT_EQ(result.m_nOrientation, rastra::orTopDown);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgb v = f(x, y);
            const JPEG::YCbCr c = JPEG::RgbToYCbCr(v[0], v[1], v[2]);
            const JPEG::Rgb back = JPEG::YCbCrToRgb(c.Cb, c.Cr, c.Y);
            ASSERT_EQ(PixelAt(result, x, y), (Rgb{back.R, back.G, back.B})) << x << "," << y;
        }
    }
    // Exactly two uniform draws per rendered pixel.
    Randomizer::SetUniformState(99);
    for (int i = 0; i < 2 * w * h; ++i)
        Randomizer::UniformRandom();
    const std::uint32_t expected = Randomizer::GetUniformState();
    Randomizer::SetUniformState(99);
    ASSERT_TRUE(engine.RenderAll(&result));
    EXPECT_EQ(Randomizer::GetUniformState(), expected);
}

TEST(DJpegFixer, PictureLayoutsGiveTheSamePlanes) {
    const int w = 19, h = 11;
    const PixelFunction f = Noise(w, h, 8);
    const std::string file = JpegOf("layouts", w, h, f);
    JPEG::DJpegFixer reference;
    ASSERT_TRUE(reference.LoadPicture(*MakePicture(w, h, f), file));
    for (auto [format, orientation] :
         {std::pair{rastra::ifBGR, rastra::orBottomUp}, std::pair{rastra::ifRGB, rastra::orTopDown},
          std::pair{rastra::ifRGB, rastra::orBottomUp}}) {
        JPEG::DJpegFixer engine;
        ASSERT_TRUE(engine.LoadPicture(*MakePicture(w, h, f, format, orientation), file));
        EXPECT_EQ(Planes(engine, false), Planes(reference, false));
        EXPECT_EQ(engine.ChannelMid[0], reference.ChannelMid[0]);
        EXPECT_EQ(engine.ChannelMid[2], reference.ChannelMid[2]);
    }
}

// Claims a size whose planes exceed the picture memory limit, without holding any pixels.
class OversizedImage : public rastra::Image {
public:
    OversizedImage(int w, int h) {
        m_nWidth = w;
        m_nHeight = h;
        m_nFormat = rastra::ifBGR;
        m_nSampleType = rastra::st8;
        m_nOrientation = rastra::orTopDown;
        m_bValid = true;
        m_ppRows = rows;
    }
    ~OversizedImage() override { m_ppRows = nullptr; }
    int MemorySize() const override { return 0; }
    int RowBytes() const override { return 0; }
    rastra::DrawSurface* CreateSurface() override { return nullptr; }
    bool Allocate(int, int, int, int, int) override { return false; }
    void Release() override {}
    void BuildRowTable() override {}
    void SetOrientation(int) override {}
    unsigned char* rows[1] = {nullptr};
};

TEST(DJpegFixer, RefusedLoadsLeaveTheEngineUnchanged) {
    const int w = 21, h = 13;
    const PixelFunction f = Noise(w, h, 9);
    const std::string file = JpegOf("kept", w, h, f);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*MakePicture(w, h, f), file));
    const auto planes = Planes(engine, false);
    const int mid = engine.ChannelMid[1];

    const std::string garbage = TempPath("garbage.jpg");
    testkit::WriteFile(garbage, std::vector<unsigned char>(64, 0x42));
    const std::string png = TempPath("not-a-jpeg.png");
    testkit::WriteFile(png, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});

    const PixelFunction other = Noise(9, 30, 10);
    auto grey = std::make_unique<rastra::GDIImage>();
    grey->Create(9, 30, rastra::ifGray, rastra::st8, rastra::orTopDown);
    OversizedImage huge(40000, 40000);
    struct Attempt {
        const char* name;
        rastra::Image* picture;
        std::string file;
    };
    auto valid = MakePicture(9, 30, other);
    const Attempt attempts[] = {
        {"garbage file", valid.get(), garbage},
        {"png file", valid.get(), png},
        {"missing file", valid.get(), TempPath("missing.jpg")},
        {"grey picture", grey.get(), file},
        {"over the memory limit", &huge, file},
    };
    for (const Attempt& a : attempts) {
        EXPECT_FALSE(engine.LoadPicture(*a.picture, a.file)) << a.name;
        EXPECT_EQ(engine.PaddedWidth, w + 16) << a.name;
        EXPECT_EQ(engine.PaddedHeight, h + 16) << a.name;
        EXPECT_EQ(engine.ChannelMid[1], mid) << a.name;
        EXPECT_EQ(Planes(engine, false), planes) << a.name;
        EXPECT_EQ(engine.Metrics().WidthInBlocks(), 3) << a.name;
    }
}

TEST_F(UniformGuard, ContrastStretchAboutTheChannelMid) {
    // Grey levels 0, 255, 137, 117 survive the colour conversion unchanged; every channel
    // spans 0..255, so ChannelMid is 127.
    const unsigned char levels[4] = {0, 255, 137, 117};
    const PixelFunction f = [&](int x, int) { return Rgb{levels[x], levels[x], levels[x]}; };
    auto picture = MakePicture(4, 1, f);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*picture, JpegOf("contrast", 4, 1, f)));
    EXPECT_EQ(engine.ChannelMid[0], 127);
    struct Case {
        double contrast;
        unsigned char expected[4];
    };
    // 1.4: 255 -> 306.2 -> 255, 0 -> -50.8 -> 0. 1.25: 137 -> 139.5 -> 139, 117 -> 114.5 -> 114.
    const Case cases[] = {
        {1.4, {0, 255, 141, 113}}, {1.25, {0, 255, 139, 114}}, {1.0, {0, 255, 137, 117}}};
    for (const Case& c : cases) {
        engine.SetParameters(0, 0, 0, c.contrast, 0, 0);
        engine.ProcessAll();
        rastra::GDIImage result;
        ASSERT_TRUE(engine.RenderAll(&result));
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(result, x, 0), (Rgb{c.expected[x], c.expected[x], c.expected[x]}))
                << c.contrast << " at " << x;
    }
}

class LargePicture : public UniformGuard {
protected:
    void SetUp() override {
        UniformGuard::SetUp();
        picture = MakePicture(640, 480, Blocky());
        ASSERT_TRUE(engine.LoadPicture(*picture, JpegOf("large", 640, 480, Blocky())));
        engine.SetParameters(JPEG::ParametersFromSliders(100, 100, 0, 0));
    }
    std::unique_ptr<rastra::GDIImage> picture;
    JPEG::DJpegFixer engine;
};

TEST_F(LargePicture, StepCountOfTheSpecifiedSize) {
    engine.SetParameters(JPEG::ParametersFromSliders(20, 20, 0, 4));
    EXPECT_EQ(engine.ProgressStepCount(), 3252);
    engine.SetParameters(JPEG::ParametersFromSliders(20, 25, 0, 4));
    EXPECT_EQ(engine.ProgressStepCount(), 4167);
}

struct SnapCase {
    int x0, y0, x1, y1;
    int sx0, sy0, sx1, sy1;
};

TEST_F(LargePicture, ProcessRectSnapsAndTouchesOnlyItsBlocks) {
    const SnapCase cases[] = {
        {10, 10, 110, 110, 8, 8, 112, 112},
        {630, 470, 730, 570, 624, 464, 640, 480},
        {-50, -50, 3, 1, 0, 0, 8, 8},
        {700, 500, 800, 600, 696, 496, 640, 480}, // entirely outside: nothing happens
    };
    const auto source = Planes(engine, false);
    for (const SnapCase& c : cases) {
        engine.ProcessAll(); // the rectangle run must discard this
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        engine.ProcessRect(x0, y0, x1, y1);
        EXPECT_EQ(x0, c.sx0);
        EXPECT_EQ(y0, c.sy0);
        EXPECT_EQ(x1, c.sx1);
        EXPECT_EQ(y1, c.sy1);
        // Work planes differ from the source only in padded columns X0 - 1 .. X1 + 7 and rows
        // Y0 .. Y1 + 7 (stage 1's pixels and stage 3's blocks), inside the picture.
        const auto work = Planes(engine, true);
        const int W = engine.PaddedWidth, H = engine.PaddedHeight;
        std::size_t changed = 0;
        for (int p = 0; p < 3; ++p) {
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    const std::size_t i = static_cast<std::size_t>(p) * W * H + y * W + x;
                    if (work[i] == source[i])
                        continue;
                    ++changed;
                    ASSERT_TRUE(x >= x0 + 8 - 1 && x <= x1 + 8 + 7 && y >= y0 + 8 &&
                                y <= y1 + 8 + 7 && x < W - 8 && y < H - 8)
                        << "plane " << p << " at " << x << "," << y;
                }
            }
        }
        if (x1 > x0)
            EXPECT_GT(changed, 0u);
        else
            EXPECT_EQ(changed, 0u);
    }
}

struct RenderCase {
    int x0, y0, x1, y1;               // as given
    int firstX, firstY, lastX, lastY; // written, inclusive
};

TEST_F(LargePicture, RenderRectWritesTheClampedRectangle) {
    engine.SetParameters(JPEG::ParametersFromSliders(50, 50, 30, 0)); // no noise
    engine.ProcessAll();
    const RenderCase cases[] = {
        {8, 8, 112, 112, 8, 8, 112, 112},
        {624, 464, 640, 480, 624, 464, 639, 479},
        {-5, -5, 2, 1, 0, 0, 2, 1},
    };
    for (const RenderCase& c : cases) {
        auto low = MakePicture(640, 480, [](int, int) { return Rgb{0, 0, 0}; });
        auto high = MakePicture(640, 480, [](int, int) { return Rgb{255, 255, 255}; });
        ASSERT_TRUE(engine.RenderRect(low.get(), c.x0, c.y0, c.x1, c.y1));
        ASSERT_TRUE(engine.RenderRect(high.get(), c.x0, c.y0, c.x1, c.y1));
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= c.firstX && x <= c.lastX && y >= c.firstY && y <= c.lastY;
                ASSERT_EQ(PixelAt(*low, x, y) == PixelAt(*high, x, y), inside) << x << "," << y;
            }
        }
    }
}

TEST_F(UniformGuard, RenderTargetsOfAnotherSizeOrLayoutAreRecreated) {
    const int w = 20, h = 9;
    const PixelFunction f = Noise(w, h, 12);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*MakePicture(w, h, f), JpegOf("targets", w, h, f)));
    engine.ProcessAll();
    rastra::GDIImage reference;
    ASSERT_TRUE(engine.RenderAll(&reference));

    rastra::GDIImage grey;
    grey.Create(w, h, rastra::ifGray, rastra::st8, rastra::orTopDown);
    rastra::GDIImage small;
    small.Create(3, 3, rastra::ifBGR, rastra::st8, rastra::orBottomUp);
    rastra::GDIImage bottomUp;
    bottomUp.Create(w, h, rastra::ifBGR, rastra::st8, rastra::orBottomUp);
    rastra::GDIImage rgb;
    rgb.Create(w, h, rastra::ifRGB, rastra::st8, rastra::orTopDown);
    struct Target {
        rastra::Image* image;
        int format, orientation; // after rendering
    };
    const Target targets[] = {{&grey, rastra::ifBGR, rastra::orTopDown},
                              {&small, rastra::ifBGR, rastra::orTopDown},
                              {&bottomUp, rastra::ifBGR, rastra::orBottomUp},
                              {&rgb, rastra::ifRGB, rastra::orTopDown}};
    for (const Target& t : targets) {
        ASSERT_TRUE(engine.RenderAll(t.image));
        EXPECT_EQ(t.image->m_nWidth, w);
        EXPECT_EQ(t.image->m_nHeight, h);
        EXPECT_EQ(t.image->m_nFormat, t.format);
        EXPECT_EQ(t.image->m_nOrientation, t.orientation);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(PixelAt(*t.image, x, y), PixelAt(reference, x, y));
    }
}

TEST_F(UniformGuard, NoiseFollowsTheUniformState) {
    const int w = 24, h = 16;
    const PixelFunction f = Blocky();
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*MakePicture(w, h, f), JpegOf("noise", w, h, f)));
    engine.SetParameters(JPEG::ParametersFromSliders(20, 20, 0, 100));
    engine.ProcessAll();
    auto render = [&](std::uint32_t seed) {
        Randomizer::SetUniformState(seed);
        rastra::GDIImage result;
        EXPECT_TRUE(engine.RenderAll(&result));
        std::vector<Rgb> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(PixelAt(result, x, y));
        return pixels;
    };
    EXPECT_EQ(render(1), render(1));
    EXPECT_NE(render(1), render(2));
    const auto noisy = render(1);
    engine.SetParameters(JPEG::ParametersFromSliders(20, 20, 0, 0));
    EXPECT_NE(render(1), noisy);
}

TEST_F(UniformGuard, NoiseDrawOrderAndThreshold) {
    // One grey pixel of 100 (Cb, Cr 128). Per pixel the sample's draw comes first, then the
    // draw r that is compared with NoiseProbability x 32767.
    const PixelFunction f = [](int, int) { return Rgb{100, 100, 100}; };
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*MakePicture(1, 1, f), JpegOf("draws", 1, 1, f)));
    struct Case {
        const char* name;
        int crispness;
        std::uint32_t state;
        int expected;
    };
    const Case cases[] = {
        // Draws 32767 (sample 1.0), then 12747 <= 0.432 x 32767: 100 + 3.312 -> 103.
        {"SampleFirst", 4, 1119742947u, 103},
        // Crispness 0: probability 0, amplitude 3.1. Draws 2527 (sample -0.68), then 0,
        // which is at most 0: 100 - 2.108 -> 97.892 -> 97.
        {"ZeroDrawStillGetsNoise", 0, 1052942619u, 97},
    };
    for (const Case& c : cases) {
        engine.SetParameters(JPEG::ParametersFromSliders(0, 0, 0, c.crispness));
        engine.ProcessAll();
        Randomizer::SetUniformState(c.state);
        rastra::GDIImage result;
        ASSERT_TRUE(engine.RenderAll(&result));
        const unsigned char v = static_cast<unsigned char>(c.expected);
        EXPECT_EQ(PixelAt(result, 0, 0), (Rgb{v, v, v})) << c.name;
    }
}

struct StepCase {
    int w, h;
    int artifacts; // 20: in-block smoothing off, 60: on
};

class ProgressSteps : public testing::TestWithParam<StepCase> {};

void Record(void* handle, int step) {
    static_cast<std::vector<int>*>(handle)->push_back(step);
}

TEST_P(ProgressSteps, CountMatchesTheStepsReported) {
    const StepCase& c = GetParam();
    const PixelFunction f = Noise(c.w, c.h, 4);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*MakePicture(c.w, c.h, f), JpegOf("steps", c.w, c.h, f)));
    engine.SetParameters(JPEG::ParametersFromSliders(20, c.artifacts, 0, 4));
    std::vector<int> steps;
    engine.SetProgress(Record, &steps);
    engine.ProcessAll();
    rastra::GDIImage result;
    ASSERT_TRUE(engine.RenderAll(&result));
    EXPECT_EQ(std::accumulate(steps.begin(), steps.end(), 0), engine.ProgressStepCount());
    const int W = c.w + 16, H = c.h + 16;
    const bool smoothing = c.artifacts >= 25;
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 1), 3 * (H - 16));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 2), 3 * (W / 8 - 1 + H / 8 - 1) + (H - 16));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), 5), smoothing ? 3 * (H / 8 - 1) : 0);

    // No callback installed: nothing is reported.
    engine.SetProgress(nullptr, nullptr);
    steps.clear();
    engine.ProcessAll();
    ASSERT_TRUE(engine.RenderAll(&result));
    EXPECT_TRUE(steps.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgressSteps,
                         testing::Values(StepCase{1, 1, 20}, StepCase{1, 1, 60},
                                         StepCase{17, 9, 20}, StepCase{17, 9, 60},
                                         StepCase{33, 20, 60}, StepCase{64, 48, 20},
                                         StepCase{64, 48, 60}, StepCase{100, 7, 60}));

TEST(DJpegFixer, EmptyEngine) {
    JPEG::DJpegFixer engine;
    std::vector<int> steps;
    engine.SetProgress(Record, &steps);
    EXPECT_EQ(engine.ProgressStepCount(), 0);
    engine.ProcessAll();
    int x0 = 10, y0 = 20, x1 = 30, y1 = 40;
    engine.ProcessRect(x0, y0, x1, y1);
    EXPECT_EQ(std::vector<int>({x0, y0, x1, y1}), std::vector<int>({10, 20, 30, 40}));
    rastra::GDIImage result;
    EXPECT_FALSE(engine.RenderAll(&result));
    EXPECT_FALSE(engine.RenderRect(&result, 0, 0, 5, 5));
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(engine.SourcePlane(0), nullptr);
    EXPECT_EQ(result.m_nWidth, 1); // untouched
}

TEST(DJpegFixer, NullPictureIsRefused) {
    const PixelFunction f = Noise(8, 8, 1);
    JPEG::DJpegFixer engine;
    ASSERT_TRUE(engine.LoadPicture(*MakePicture(8, 8, f), JpegOf("null", 8, 8, f)));
    EXPECT_FALSE(engine.RenderAll(nullptr));
    EXPECT_FALSE(engine.RenderRect(nullptr, 0, 0, 7, 7));
}

TEST(DJpegFixer, DestructionLeavesNoReportInTheWorkingDirectory) {
    const std::filesystem::path dir = TempPath("cwd");
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    { JPEG::DJpegFixer engine; }
    std::filesystem::current_path(previous);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

} // namespace
