#include "engine/faithful_step.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include <memory>

#include <gtest/gtest.h>
#include <jpeglib.h>

#include "engine/block_dct.h"
#include "engine/faithful_band.h"
#include "engine/file_coefficients.h"
#include "engine/jpeg_metrics.h"
#include "engine/suggested_faithful.h"
#include "imaging/image.h"
#include "reference/plain_faithful_step.h"
#include "test_jpeg.h"

namespace {

using JPEG::ComponentCoefficients;
using JPEG::FaithfulOptions;
using JPEG::FileCoefficients;

// The projection alone, half a step wide for every coefficient.
FaithfulOptions Plain() {
    FaithfulOptions options;
    options.Interval = 0.5;
    options.IntervalNonZero = 0.5;
    options.IntervalSmooth = -1.0;
    options.GuidedRadius = 0;
    return options;
}

// ---- the transform ----------------------------------------------------------------------

double Basis(int u, int x) {
    const double pi = 3.14159265358979323846;
    return (u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 * std::cos((2 * x + 1) * u * pi / 16.0);
}

TEST(BlockDct, BitsFixedAndCloseToTheExactTransform) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-128.0f, 127.0f);
    for (int trial = 0; trial < 200; ++trial) {
        float in[64], fast[64], plain[64], back[64], plainBack[64];
        for (float& v : in)
            v = value(random);
        JPEG::ForwardDct8x8(in, fast);
        reference::PlainForwardDct(in, plain);
        ASSERT_EQ(0, std::memcmp(fast, plain, sizeof fast));
        JPEG::InverseDct8x8(fast, back);
        reference::PlainInverseDct(fast, plainBack);
        ASSERT_EQ(0, std::memcmp(back, plainBack, sizeof back));
        for (int u = 0; u < 8; ++u)
            for (int v = 0; v < 8; ++v) {
                double exact = 0.0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        exact += Basis(u, y) * Basis(v, x) * in[8 * y + x];
                ASSERT_NEAR(exact, fast[8 * u + v], 1e-3);
            }
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR(in[i], back[i], 1e-3);
    }
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(static_cast<float>(Basis(u, x)), JPEG::kDctBasis[u][x]);
}

std::vector<unsigned char> Bytes(const rastra::Image& picture);

// ---- hand-made files ---------------------------------------------------------------------

std::unique_ptr<rastra::SimpleImage> Picture(int width, int height, int format = rastra::ifRGB) {
    auto picture = std::make_unique<rastra::SimpleImage>();
    picture->Create(width, height, format, rastra::st8, rastra::orTopDown);
    return picture;
}

void Fill(rastra::Image& picture, unsigned char r, unsigned char g, unsigned char b) {
    for (int y = 0; y < picture.m_nHeight; ++y)
        for (int x = 0; x < picture.m_nWidth; ++x) {
            unsigned char* p = picture.LineFromTop(y) + 3 * x;
            p[0] = r;
            p[1] = g;
            p[2] = b;
        }
}

// A component whose blocks all hold `block` and whose table is q everywhere.
ComponentCoefficients Component(int xGroup, int yGroup, int blocksAcross, int blocksDown, int q,
                                const std::vector<std::int16_t>& block) {
    ComponentCoefficients c;
    c.XGroup = xGroup;
    c.YGroup = yGroup;
    c.WidthInBlocks = blocksAcross;
    c.HeightInBlocks = blocksDown;
    std::fill(std::begin(c.Quantisation), std::end(c.Quantisation), static_cast<std::uint16_t>(q));
    for (int i = 0; i < blocksAcross * blocksDown; ++i)
        c.Append(block.data());
    return c;
}

std::vector<std::int16_t> Dc(int value) {
    std::vector<std::int16_t> block(64, 0);
    block[0] = static_cast<std::int16_t>(value);
    return block;
}

// A flat grey 138 has Y - 128 = 10 and a DC of 80; with a table of 10 the file's DC of 8
// holds it, with the interval [75, 85].
TEST(FaithfulStep, ACoefficientInsideItsIntervalIsUntouched) {
    auto holder = Picture(8, 8);
    rastra::SimpleImage& picture = *holder;
    Fill(picture, 138, 138, 138);
    FileCoefficients file;
    ASSERT_TRUE(file.Set(8, 8, {Component(1, 1, 1, 1, 10, Dc(8))}));
    ASSERT_TRUE(JPEG::ApplyFaithfulStep(picture, file, Plain(), 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(138, picture.LineFromTop(y)[x]);
}

struct ClampCase {
    int fileDc;
    int expected; // every channel of every pixel
};

TEST(FaithfulStep, ACoefficientOutsideIsClampedToTheNearerBound) {
    // DC 10 x 10: bounds [97.5, 102.5], the picture's 80 goes to 97.5, +2.1875 a pixel;
    // DC 5: bounds [47.5, 52.5], 80 goes to 52.5, -3.4375 a pixel.
    for (const ClampCase& test : {ClampCase{10, 140}, ClampCase{5, 135}, ClampCase{8, 138}}) {
        auto holder = Picture(8, 8, rastra::ifBGR);
        rastra::SimpleImage& picture = *holder;
        Fill(picture, 138, 138, 138);
        FileCoefficients file;
        ASSERT_TRUE(file.Set(8, 8, {Component(1, 1, 1, 1, 10, Dc(test.fileDc))}));
        ASSERT_TRUE(JPEG::ApplyFaithfulStep(picture, file, Plain(), 1));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(test.expected, picture.LineFromTop(y)[x]) << test.fileDc;
    }
    // One AC coefficient (row 0, column 1) of 2 x 10: the flat block's 0 goes to the lower
    // bound 17.5, a horizontal cosine.
    auto holder = Picture(8, 8);
    rastra::SimpleImage& picture = *holder;
    Fill(picture, 138, 138, 138);
    std::vector<std::int16_t> block = Dc(8);
    block[1] = 2;
    FileCoefficients file;
    ASSERT_TRUE(file.Set(8, 8, {Component(1, 1, 1, 1, 10, block)}));
    ASSERT_TRUE(JPEG::ApplyFaithfulStep(picture, file, Plain(), 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const long expected = std::lround(138.0 + 17.5 * Basis(0, y) * Basis(1, x));
            ASSERT_EQ(expected, picture.LineFromTop(y)[3 * x]) << x << "," << y;
        }
}

// The product's intervals: a coefficient the file holds as 0 may take anything that
// quantises to 0, any other stays within a fifth of a step of the file's value (here at
// (0,2), so that the smooth blocks' own interval plays no part).
TEST(FaithfulStep, WideIntervalsForZerosNarrowForTheRest) {
    const double q = 40.0, amplitude = 0.45 * q; // between a quarter and half a step
    auto make = [&] {
        auto picture = Picture(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                for (int c = 0; c < 3; ++c)
                    picture->LineFromTop(y)[3 * x + c] = static_cast<unsigned char>(
                        std::lround(128.0 + amplitude * Basis(0, y) * Basis(2, x)));
        return picture;
    };
    for (int held : {0, 1}) {
        std::vector<std::int16_t> block(64, 0);
        block[2] = static_cast<std::int16_t>(held);
        FileCoefficients file;
        ASSERT_TRUE(file.Set(8, 8, {Component(1, 1, 1, 1, static_cast<int>(q), block)}));
        auto product = make(), plain = make(), before = make();
        ASSERT_TRUE(JPEG::ApplyFaithfulStep(*product, file, FaithfulOptions{}, 1));
        ASSERT_TRUE(JPEG::ApplyFaithfulStep(*plain, file, Plain(), 1));
        for (int x = 0; x < 8; ++x) {
            const int source = before->LineFromTop(0)[3 * x];
            const double shape = Basis(0, 0) * Basis(2, x);
            // Held 0: the product keeps the picture, the half-step interval pulls it to 10.
            // Held 1: both pull it up, to 40 - 8 and 40 - 10.
            const double productTarget = held == 0 ? amplitude : q - 0.2 * q;
            const double plainTarget = held == 0 ? 0.25 * q : q - 0.25 * q;
            EXPECT_NEAR(source + (productTarget - amplitude) * shape,
                        product->LineFromTop(0)[3 * x], 1.0)
                << held << " " << x;
            EXPECT_NEAR(source + (plainTarget - amplitude) * shape, plain->LineFromTop(0)[3 * x],
                        1.0)
                << held << " " << x;
        }
        if (held == 0) {
            EXPECT_EQ(Bytes(*before), Bytes(*product));
        }
    }
}

// The coefficients of an 8x8 grey picture, in doubles.
std::vector<double> GreyTransform(const rastra::Image& picture) {
    std::vector<double> f(64, 0.0);
    for (int k = 0; k < 64; ++k)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                f[k] += Basis(k / 8, y) * Basis(k % 8, x) * (picture.LineFromTop(y)[3 * x] - 128.0);
    return f;
}

// A smooth block, one that holds no AC coefficient but (0,1) and (1,0), gives its DC and
// those two the smooth blocks' interval, whatever it holds there; one more AC coefficient
// held anywhere, even the next ones, and they keep the others' intervals. The same in the
// step with either set of kernels and in the plain step.
// A grey 8 x 8 picture whose DCT coefficients (in levels) are drawn, rounded to levels.
std::unique_ptr<rastra::SimpleImage> GreyBlock(const std::vector<double>& drawn) {
    auto picture = Picture(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double value = 128.0;
            for (int k = 0; k < 64; ++k)
                value += drawn[k] * Basis(k / 8, y) * Basis(k % 8, x);
            for (int channel = 0; channel < 3; ++channel)
                picture->LineFromTop(y)[3 * x + channel] =
                    static_cast<unsigned char>(std::lround(value));
        }
    return picture;
}

// The step on an 8 x 8 picture by way `how`: 0 the vector kernels, 1 the portable ones,
// 2 the plain oracle.
bool StepBy(int how, rastra::Image& picture, const FileCoefficients& file,
            const FaithfulOptions& options) {
    return how == 2 ? reference::PlainFaithfulStep(picture, file, options)
                    : JPEG::faithful::ApplyFaithfulStepWith(picture, file, options, 1, 0, 0, 7, 7,
                                                            how == 1);
}

TEST(FaithfulStep, SmoothBlocksTakeTheirOwnIntervalForTheLowestCoefficients) {
    const double q = 80.0;
    struct Case {
        int extra;             // an AC coefficient held as 1, or -1: none
        int held01, held10;    // what the file holds at (0,1) and (1,0)
        double intervalSmooth; // FaithfulOptions::IntervalSmooth
        double dc, ac01, ac10; // the expected half-widths, in steps
    };
    const Case cases[] = {
        {-1, 1, -1, 1.0, 0.5, 0.5, 0.5},  // smooth: the whole step
        {-1, 0, 2, 1.0, 0.5, 0.5, 0.5},   // smooth, one of the two held as 0
        {-1, 0, 0, 0.6, 0.3, 0.3, 0.3},   // DC alone: smooth, its own width for the zeros too
        {-1, 1, -1, -1.0, 0.2, 0.2, 0.2}, // smooth blocks off: the others' widths
        {2, 1, -1, 1.0, 0.2, 0.2, 0.2},   // (0,2) held
        {9, 1, -1, 1.0, 0.2, 0.2, 0.2},   // (1,1)
        {16, 0, -1, 1.0, 0.2, 0.5, 0.2},  // (2,0), and a 0 at (0,1) keeps the zeros' width
        {63, 1, -1, 1.0, 0.2, 0.2, 0.2},  // (7,7)
    };
    // Each of the three is drawn 0.45 of a step from what the file holds, DC up, (0,1)
    // down, (1,0) up: inside the whole step, outside 0.2 or 0.3 of one.
    const int positions[3] = {0, 1, 8};
    const double offsets[3] = {0.45, -0.45, 0.45};
    for (const Case& c : cases) {
        std::vector<std::int16_t> block = Dc(1);
        block[1] = static_cast<std::int16_t>(c.held01);
        block[8] = static_cast<std::int16_t>(c.held10);
        std::vector<double> drawn(64, 0.0);
        for (int i = 0; i < 3; ++i)
            drawn[positions[i]] = (block[positions[i]] + offsets[i]) * q;
        if (c.extra >= 0) {
            block[c.extra] = 1;
            drawn[c.extra] = q;
        }
        FileCoefficients file;
        ASSERT_TRUE(file.Set(8, 8, {Component(1, 1, 1, 1, static_cast<int>(q), block)}));
        FaithfulOptions options;
        options.IntervalSmooth = c.intervalSmooth;
        options.GuidedRadius = 0;
        for (int how = 0; how < 3; ++how) {
            const auto picture = GreyBlock(drawn);
            const std::vector<double> before = GreyTransform(*picture);
            ASSERT_TRUE(StepBy(how, *picture, file, options));
            const std::vector<double> after = GreyTransform(*picture);
            const double halves[3] = {c.dc, c.ac01, c.ac10};
            for (int i = 0; i < 3; ++i) {
                const int k = positions[i];
                const double expected =
                    std::clamp(before[k], (block[k] - halves[i]) * q, (block[k] + halves[i]) * q);
                // Rounding the pixels to bytes moves a coefficient by at most 4.
                EXPECT_NEAR(expected, after[k], 4.0)
                    << "extra " << c.extra << " smooth interval " << c.intervalSmooth
                    << " coefficient " << k << " way " << how;
            }
        }
    }
}

// The luma's intervals off centre: a coefficient the file holds as other than 0 reaches
// LumaTowardZero's half-width towards zero and LumaAwayFromZero's away from it, on the side
// its sign puts them; in a busy block BusyLumaTowardZero's towards zero. Here at (0,2), with
// other AC coefficients held as 1 (drawn where the file holds them) to make the block busy.
// The same in the step with either set of kernels and in the plain step.
TEST(FaithfulStep, OffCentreIntervalsFollowTheSignAndTheBlock) {
    const double q = 80.0;
    struct Case {
        int held;        // at (0,2)
        double drawn;    // the picture's coefficient there, in steps from the file's
        int others;      // further AC coefficients held as 1
        int busy;        // FaithfulOptions::BusyCoefficients
        double down, up; // the expected reach below and above the file's value, in steps
    };
    const Case cases[] = {
        {2, -0.3, 0, 0, 0.1, 0.35},  // towards zero: clamped to 0.1 of a step
        {2, 0.3, 0, 0, 0.1, 0.35},   // away from it: inside 0.35
        {2, 0.45, 0, 0, 0.1, 0.35},  // and beyond it
        {-2, 0.3, 0, 0, 0.35, 0.1},  // a negative value: towards zero is up
        {-2, -0.3, 0, 0, 0.35, 0.1}, // and away is down
        {2, -0.45, 2, 3, 0.3, 0.35}, // three AC held: busy, its own width towards zero
        {-2, 0.45, 2, 3, 0.35, 0.3}, // the same for a negative value
        {2, -0.3, 1, 3, 0.1, 0.35},  // two held: not busy
        {2, -0.3, 2, 0, 0.1, 0.35},  // no block busy
    };
    FaithfulOptions options;
    options.GuidedRadius = 0;
    options.LumaTowardZero[2] = 0.2;
    options.LumaAwayFromZero[2] = 0.7;
    options.BusyLumaTowardZero[2] = 0.6;
    const int otherPositions[2] = {63, 27};
    for (const Case& c : cases) {
        std::vector<std::int16_t> block = Dc(1);
        block[2] = static_cast<std::int16_t>(c.held);
        std::vector<double> drawn(64, 0.0);
        drawn[0] = q;
        drawn[2] = (c.held + c.drawn) * q;
        for (int i = 0; i < c.others; ++i) {
            block[otherPositions[i]] = 1;
            drawn[otherPositions[i]] = q;
        }
        FileCoefficients file;
        ASSERT_TRUE(file.Set(8, 8, {Component(1, 1, 1, 1, static_cast<int>(q), block)}));
        options.BusyCoefficients = c.busy;
        for (int how = 0; how < 3; ++how) {
            const auto picture = GreyBlock(drawn);
            const std::vector<double> before = GreyTransform(*picture);
            ASSERT_TRUE(StepBy(how, *picture, file, options));
            const std::vector<double> after = GreyTransform(*picture);
            const double expected =
                std::clamp(before[2], (c.held - c.down) * q, (c.held + c.up) * q);
            // Rounding the pixels to bytes moves a coefficient by at most 4.
            EXPECT_NEAR(expected, after[2], 4.0)
                << "held " << c.held << " drawn " << c.drawn << " others " << c.others << " busy "
                << c.busy << " way " << how;
        }
    }
}

struct Sampling {
    const char* name;
    int xGroup, yGroup; // of the chroma
};

const Sampling kSamplings[] = {
    {"4:4:4", 1, 1}, {"4:2:2", 2, 1}, {"4:2:0", 2, 2}, {"4:4:0", 1, 2}, {"4:1:1", 4, 1}};

// The Cb of one chroma block moved: exactly the pixels of its group change, by the same.
TEST(FaithfulStep, AChromaChangeSpreadsOverItsGroup) {
    for (const Sampling& s : kSamplings) {
        const int mcuW = 8 * s.xGroup, mcuH = 8 * s.yGroup;
        const int width = 2 * mcuW, height = 2 * mcuH;
        auto holder = Picture(width, height);
        rastra::SimpleImage& picture = *holder;
        Fill(picture, 128, 128, 128); // Y, Cb and Cr all 128: every DC 0
        std::vector<ComponentCoefficients> components;
        components.push_back(Component(1, 1, width / 8, height / 8, 4, Dc(0)));
        ComponentCoefficients cb = Component(s.xGroup, s.yGroup, 1, 0, 4, Dc(0));
        cb.WidthInBlocks = 2;
        cb.HeightInBlocks = 2;
        cb.Append(Dc(5).data()); // block (0, 0): DC 20 wanted, the interval ends at 19
        for (int i = 0; i < 3; ++i)
            cb.Append(Dc(0).data());
        components.push_back(cb);
        components.push_back(Component(s.xGroup, s.yGroup, 2, 2, 4, Dc(0)));
        FileCoefficients file;
        ASSERT_TRUE(file.Set(width, height, std::move(components))) << s.name;
        ASSERT_EQ(mcuW, file.McuWidth());
        ASSERT_EQ(mcuH, file.McuHeight());
        ASSERT_TRUE(JPEG::ApplyFaithfulStep(picture, file, Plain(), 1));
        // Cb + 18 / 8 = 2.25: blue + 1.772 x 2.25 = 3.99 -> 132, green - 0.344 x 2.25 -> 127.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned char* p = picture.LineFromTop(y) + 3 * x;
                const bool inGroup = x < mcuW && y < mcuH;
                ASSERT_EQ(128, p[0]) << s.name << " " << x << "," << y;
                ASSERT_EQ(inGroup ? 127 : 128, p[1]) << s.name << " " << x << "," << y;
                ASSERT_EQ(inGroup ? 132 : 128, p[2]) << s.name << " " << x << "," << y;
            }
    }
}

// ---- against a plain projection in double precision ---------------------------------------

struct Ycc {
    double v[3];
};

Ycc ToYcc(const unsigned char* p) {
    const double r = p[0], g = p[1], b = p[2];
    return {{0.299 * r + 0.587 * g + 0.114 * b, -0.16874 * r - 0.33126 * g + 0.5 * b + 128.0,
             0.5 * r - 0.41869 * g - 0.08131 * b + 128.0}};
}

// Every component's samples over its whole block grid from the edge-repeated picture, each
// block clamped, the change spread over the groups, in doubles.
std::vector<unsigned char> PlainProjection(const rastra::Image& picture,
                                           const FileCoefficients& file, double interval) {
    const int width = picture.m_nWidth, height = picture.m_nHeight;
    std::vector<Ycc> ycc(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ycc[static_cast<std::size_t>(y) * width + x] = ToYcc(picture.LineFromTop(y) + 3 * x);
    std::vector<Ycc> out = ycc;
    for (int i = 0; i < file.Components(); ++i) {
        const ComponentCoefficients& c = file.Component(i);
        for (int by = 0; by < c.HeightInBlocks; ++by)
            for (int bx = 0; bx < c.WidthInBlocks; ++bx) {
                double s[64], change[64];
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        double sum = 0.0;
                        for (int gy = 0; gy < c.YGroup; ++gy)
                            for (int gx = 0; gx < c.XGroup; ++gx) {
                                const int x = std::min((bx * 8 + u) * c.XGroup + gx, width - 1);
                                const int y = std::min((by * 8 + v) * c.YGroup + gy, height - 1);
                                sum += ycc[static_cast<std::size_t>(y) * width + x].v[i];
                            }
                        s[8 * v + u] = sum / (c.XGroup * c.YGroup) - 128.0;
                    }
                std::int16_t coefficients[64];
                c.Block(bx, by, coefficients);
                for (int k = 0; k < 64; ++k) {
                    double f = 0.0;
                    for (int y = 0; y < 8; ++y)
                        for (int x = 0; x < 8; ++x)
                            f += Basis(k / 8, y) * Basis(k % 8, x) * s[8 * y + x];
                    const double q = c.Quantisation[k];
                    const double low = (coefficients[k] - interval / 2) * q;
                    const double high = (coefficients[k] + interval / 2) * q;
                    change[k] = std::clamp(f, low, high) - f;
                }
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        double d = 0.0;
                        for (int k = 0; k < 64; ++k)
                            d += Basis(k / 8, v) * Basis(k % 8, u) * change[k];
                        for (int gy = 0; gy < c.YGroup; ++gy)
                            for (int gx = 0; gx < c.XGroup; ++gx) {
                                const int x = (bx * 8 + u) * c.XGroup + gx;
                                const int y = (by * 8 + v) * c.YGroup + gy;
                                if (x < width && y < height)
                                    out[static_cast<std::size_t>(y) * width + x].v[i] += d;
                            }
                    }
            }
    }
    std::vector<unsigned char> bytes;
    auto byte = [](double v) {
        return static_cast<unsigned char>(std::clamp(std::floor(v + 0.5), 0.0, 255.0));
    };
    for (const Ycc& p : out) {
        const double y = p.v[0], cb = p.v[1] - 128.0, cr = p.v[2] - 128.0;
        bytes.push_back(byte(y + 1.402 * cr));
        bytes.push_back(byte(y - 0.34414 * cb - 0.71414 * cr));
        bytes.push_back(byte(y + 1.772 * cb));
    }
    return bytes;
}

// A noisy picture and coefficients near what it holds, so that some fall inside their
// intervals and some outside.
struct RandomCase {
    std::unique_ptr<rastra::SimpleImage> picture;
    FileCoefficients file;
};

// crGroup: Cr's groups when they are not Cb's ({0, 0}: Cb's).
RandomCase MakeRandomCase(int width, int height, int xGroup, int yGroup, bool grey, unsigned seed,
                          int format = rastra::ifRGB, std::pair<int, int> crGroup = {0, 0}) {
    RandomCase result;
    result.picture = Picture(width, height, format);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pixel(0, 255), coefficient(-6, 6), table(1, 30);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) {
            const int smooth = (x / 3 + y) * 3 % 256; // a ramp with noise on it
            result.picture->LineFromTop(y)[x] =
                static_cast<unsigned char>(std::clamp(smooth + pixel(random) / 4 - 32, 0, 255));
        }
    if (crGroup.first == 0)
        crGroup = {xGroup, yGroup};
    const int mcuW = grey ? 8 : 8 * std::max(xGroup, crGroup.first);
    const int mcuH = grey ? 8 : 8 * std::max(yGroup, crGroup.second);
    const int mcusAcross = (width + mcuW - 1) / mcuW, mcusDown = (height + mcuH - 1) / mcuH;
    std::vector<ComponentCoefficients> components;
    for (int i = 0; i < (grey ? 1 : 3); ++i) {
        ComponentCoefficients c;
        c.XGroup = i == 0 ? 1 : i == 1 ? xGroup : crGroup.first;
        c.YGroup = i == 0 ? 1 : i == 1 ? yGroup : crGroup.second;
        // As libjpeg counts them: the blocks that hold samples of the picture.
        const int samplesAcross = (width + c.XGroup - 1) / c.XGroup;
        const int samplesDown = (height + c.YGroup - 1) / c.YGroup;
        c.WidthInBlocks = (samplesAcross + 7) / 8;
        c.HeightInBlocks = (samplesDown + 7) / 8;
        EXPECT_LE(c.WidthInBlocks, mcusAcross * mcuW / c.XGroup / 8);
        EXPECT_LE(c.HeightInBlocks, mcusDown * mcuH / c.YGroup / 8);
        for (int k = 0; k < 64; ++k)
            c.Quantisation[k] = static_cast<std::uint16_t>(table(random));
        for (int b = 0; b < c.WidthInBlocks * c.HeightInBlocks; ++b) {
            std::int16_t block[64];
            for (int k = 0; k < 64; ++k)
                block[k] = static_cast<std::int16_t>(k == 0 ? coefficient(random) * 4
                                                            : coefficient(random));
            c.Append(block);
        }
        components.push_back(std::move(c));
    }
    EXPECT_TRUE(result.file.Set(width, height, std::move(components)));
    return result;
}

std::vector<unsigned char> Bytes(const rastra::Image& picture) {
    std::vector<unsigned char> bytes;
    for (int y = 0; y < picture.m_nHeight; ++y)
        bytes.insert(bytes.end(), picture.LineFromTop(y),
                     picture.LineFromTop(y) + 3 * picture.m_nWidth);
    return bytes;
}

// Sizes that are not multiples of the MCU, for every sampling and grey: the projection
// in floats agrees with the plain one in doubles to within one level, and nearly always
// exactly.
TEST(FaithfulStep, MatchesThePlainProjectionAtEverySamplingAndEdge) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{37, 29}, Size{8, 8}, Size{1, 1}, Size{50, 17}})
        for (int variant = 0; variant <= 5; ++variant) {
            const bool grey = variant == 5;
            const Sampling& s = kSamplings[grey ? 0 : variant];
            RandomCase test = MakeRandomCase(size.width, size.height, s.xGroup, s.yGroup, grey,
                                             static_cast<unsigned>(size.width * 31 + variant));
            const std::vector<unsigned char> expected =
                PlainProjection(*test.picture, test.file, 0.5);
            const std::vector<unsigned char> before = Bytes(*test.picture);
            ASSERT_TRUE(JPEG::ApplyFaithfulStep(*test.picture, test.file, Plain(), 1));
            const std::vector<unsigned char> got = Bytes(*test.picture);
            ASSERT_EQ(expected.size(), got.size());
            int off = 0, changed = 0;
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_LE(std::abs(expected[i] - got[i]), 1)
                    << (grey ? "grey" : s.name) << " " << size.width << "x" << size.height;
                off += expected[i] != got[i];
                changed += before[i] != got[i];
            }
            EXPECT_LE(off * 100, static_cast<int>(got.size())) << s.name;
            if (size.width > 8) {
                EXPECT_GT(changed, 0) << s.name; // the case does exercise the clamping
            }
        }
}

TEST(FaithfulStep, SameBytesForEveryThreadCount) {
    for (const Sampling& s : kSamplings)
        for (int radius : {0, 2}) {
            FaithfulOptions options = Plain();
            options.GuidedRadius = radius;
            std::vector<unsigned char> first;
            for (int threads : {1, 2, 3, 16}) {
                // Tall enough for several bands of MCU rows.
                RandomCase test = MakeRandomCase(203, 611, s.xGroup, s.yGroup, false, 99);
                ASSERT_TRUE(JPEG::ApplyFaithfulStep(*test.picture, test.file, options, threads));
                const std::vector<unsigned char> got = Bytes(*test.picture);
                if (first.empty()) {
                    first = got;
                    continue;
                }
                ASSERT_EQ(first, got)
                    << s.name << " with " << threads << " threads, radius " << radius;
            }
        }
}

// Coefficients made from the picture's own transform, so that most blocks lie inside their
// intervals as a repaired photo's do, one block in seven moved so that it does not, and
// some made smooth.
void QuantiseFromPicture(RandomCase& test) {
    const rastra::Image& picture = *test.picture;
    const bool bgr = picture.m_nFormat == rastra::ifBGR;
    const int width = picture.m_nWidth, height = picture.m_nHeight;
    std::vector<ComponentCoefficients> components;
    for (int i = 0; i < test.file.Components(); ++i) {
        ComponentCoefficients c = test.file.Component(i);
        ComponentCoefficients made;
        made.XGroup = c.XGroup;
        made.YGroup = c.YGroup;
        made.WidthInBlocks = c.WidthInBlocks;
        made.HeightInBlocks = c.HeightInBlocks;
        std::copy(std::begin(c.Quantisation), std::end(c.Quantisation), made.Quantisation);
        for (int by = 0; by < c.HeightInBlocks; ++by)
            for (int bx = 0; bx < c.WidthInBlocks; ++bx) {
                float samples[64], transformed[64];
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        double sum = 0.0;
                        for (int gy = 0; gy < c.YGroup; ++gy)
                            for (int gx = 0; gx < c.XGroup; ++gx) {
                                const int x = std::min((bx * 8 + u) * c.XGroup + gx, width - 1);
                                const int y = std::min((by * 8 + v) * c.YGroup + gy, height - 1);
                                const unsigned char* p = picture.LineFromTop(y) + 3 * x;
                                const unsigned char rgb[3] = {p[bgr ? 2 : 0], p[1], p[bgr ? 0 : 2]};
                                sum += ToYcc(rgb).v[i];
                            }
                        samples[8 * v + u] =
                            static_cast<float>(sum / (c.XGroup * c.YGroup) - 128.0);
                    }
                reference::PlainForwardDct(samples, transformed);
                std::int16_t block[64];
                for (int k = 0; k < 64; ++k)
                    block[k] = static_cast<std::int16_t>(
                        std::lround(transformed[k] / made.Quantisation[k]) +
                        ((bx + 2 * by) % 7 == 0 && k % 5 == 1 ? 2 : 0));
                // One block in four made smooth (no AC but (0,1) and (1,0)), half of those
                // held just off it by (0,2).
                if ((3 * bx + by) % 4 == 1)
                    for (int k = 2; k < 64; ++k)
                        if (k != 8 && !(k == 2 && (3 * bx + by) % 8 == 5))
                            block[k] = 0;
                made.Append(block);
            }
        components.push_back(std::move(made));
    }
    ASSERT_TRUE(test.file.Set(width, height, std::move(components)));
}

// The step against the plain one written band after band: the same bytes for every sampling
// and grey, sizes that are and are not multiples of the MCU, the options the product and
// its tests use, pictures mostly inside and mostly outside their intervals, either byte
// order and any thread count.
TEST(FaithfulStep, SameBytesAsThePlainStep) {
    FaithfulOptions wide = Plain();
    wide.GuidedRadius = 3;
    wide.GuidedEpsilon = 100.0;
    FaithfulOptions narrow = FaithfulOptions{};
    narrow.GuidedRadius = 1;
    narrow.GuidedEpsilon = 4.0;
    narrow.IntervalNonZero = -1.0;
    FaithfulOptions whole = FaithfulOptions{}; // all that rounds to the file's coefficient
    whole.IntervalNonZero = 1.0;
    // Off-centre luma intervals, other at every coefficient, and busy blocks: about half the
    // random blocks hold 58 AC coefficients other than 0; without smooth blocks, one will do.
    FaithfulOptions offCentre = FaithfulOptions{};
    FaithfulOptions offCentreAll = Plain();
    for (std::size_t k = 0; k < 64; ++k) {
        offCentre.LumaTowardZero[k] = offCentreAll.LumaTowardZero[k] = 0.05 + 0.013 * k;
        offCentre.LumaAwayFromZero[k] = offCentreAll.LumaAwayFromZero[k] = 0.9 - 0.011 * k;
        offCentre.BusyLumaTowardZero[k] = offCentreAll.BusyLumaTowardZero[k] = k % 3 ? 0.1 : -1.0;
    }
    offCentre.BusyCoefficients = 58;
    offCentreAll.BusyCoefficients = 1;
    const FaithfulOptions optionSets[] = {
        Plain(),   FaithfulOptions{}, wide, narrow, whole, JPEG::SuggestFaithfulOptions(10.0),
        offCentre, offCentreAll};
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{203, 611}, Size{37, 29}, Size{1, 1}, Size{517, 40}})
        for (int variant = 0; variant <= 5; ++variant)
            for (int from : {0, 1})
                for (std::size_t o = 0; o < std::size(optionSets); ++o) {
                    const bool grey = variant == 5;
                    const Sampling& s = kSamplings[grey ? 0 : variant];
                    const unsigned seed = static_cast<unsigned>(size.width + variant + 7 * from);
                    const bool bgr = (variant + o) % 2 == 1;
                    RandomCase plain =
                        MakeRandomCase(size.width, size.height, s.xGroup, s.yGroup, grey, seed,
                                       bgr ? rastra::ifBGR : rastra::ifRGB);
                    if (from == 1)
                        QuantiseFromPicture(plain);
                    const std::vector<unsigned char> before = Bytes(*plain.picture);
                    ASSERT_TRUE(
                        reference::PlainFaithfulStep(*plain.picture, plain.file, optionSets[o]));
                    const std::vector<unsigned char> expected = Bytes(*plain.picture);
                    for (int threads : {1, 2, 7})
                        for (bool portable : {false, true}) {
                            for (int y = 0; y < size.height; ++y)
                                std::memcpy(plain.picture->LineFromTop(y),
                                            before.data() +
                                                static_cast<std::size_t>(y) * 3 * size.width,
                                            3 * static_cast<std::size_t>(size.width));
                            ASSERT_TRUE(JPEG::faithful::ApplyFaithfulStepWith(
                                *plain.picture, plain.file, optionSets[o], threads, 0, 0,
                                size.width - 1, size.height - 1, portable));
                            ASSERT_EQ(expected, Bytes(*plain.picture))
                                << (grey ? "grey" : s.name) << " " << size.width << "x"
                                << size.height << (from ? " from the picture" : " random")
                                << " options " << o << (bgr ? " BGR" : " RGB") << ", " << threads
                                << " threads" << (portable ? ", portable lanes" : "");
                        }
                }
}

// Groups the guided filter leaves alone (their chroma kept whole over the band), and chroma
// planes of different groups: the plain step's bytes with either set of kernels.
TEST(FaithfulStep, SameBytesAsThePlainStepForOtherGroups) {
    struct Groups {
        int cbX, cbY, crX, crY;
    };
    for (const Groups g :
         {Groups{4, 2, 4, 2}, Groups{2, 4, 2, 4}, Groups{1, 4, 1, 4}, Groups{4, 4, 4, 4},
          Groups{2, 2, 2, 1}, Groups{2, 1, 1, 2}, Groups{2, 2, 4, 2}})
        for (const FaithfulOptions& options :
             {Plain(), FaithfulOptions{}, JPEG::SuggestFaithfulOptions(10.0)}) {
            const auto make = [&] {
                return MakeRandomCase(141, 157, g.cbX, g.cbY, false, 23, rastra::ifRGB,
                                      {g.crX, g.crY});
            };
            RandomCase plain = make();
            ASSERT_TRUE(reference::PlainFaithfulStep(*plain.picture, plain.file, options));
            for (int threads : {1, 3})
                for (bool portable : {false, true}) {
                    RandomCase fast = make();
                    ASSERT_TRUE(JPEG::faithful::ApplyFaithfulStepWith(
                        *fast.picture, fast.file, options, threads, 0, 0, 140, 156, portable));
                    ASSERT_EQ(Bytes(*plain.picture), Bytes(*fast.picture))
                        << "Cb " << g.cbX << "x" << g.cbY << ", Cr " << g.crX << "x" << g.crY
                        << ", radius " << options.GuidedRadius << ", " << threads << " threads"
                        << (portable ? ", portable lanes" : "");
                }
        }
}

// A rectangle as the plain step gives it, with either set of kernels.
TEST(FaithfulStep, SameRectangleAsThePlainStep) {
    for (const Sampling& s : kSamplings) {
        RandomCase plain = MakeRandomCase(150, 420, s.xGroup, s.yGroup, false, 11);
        ASSERT_TRUE(reference::PlainFaithfulStepRect(*plain.picture, plain.file, FaithfulOptions{},
                                                     41, 130, 97, 401));
        for (bool portable : {false, true}) {
            RandomCase fast = MakeRandomCase(150, 420, s.xGroup, s.yGroup, false, 11);
            ASSERT_TRUE(JPEG::faithful::ApplyFaithfulStepWith(
                *fast.picture, fast.file, FaithfulOptions{}, 3, 41, 130, 97, 401, portable));
            ASSERT_EQ(Bytes(*plain.picture), Bytes(*fast.picture))
                << s.name << (portable ? ", portable lanes" : "");
        }
    }
}

// A rectangle gives the whole picture's result in its MCUs (its margin read around it)
// and leaves the rest alone.
TEST(FaithfulStep, ARectangleTouchesOnlyItsMcus) {
    for (int radius : {0, 2}) {
        FaithfulOptions options = Plain();
        options.GuidedRadius = radius;
        RandomCase test = MakeRandomCase(96, 300, 2, 2, false, 5);
        RandomCase whole = MakeRandomCase(96, 300, 2, 2, false, 5);
        const std::vector<unsigned char> before = Bytes(*test.picture);
        ASSERT_TRUE(
            JPEG::ApplyFaithfulStepRect(*test.picture, test.file, options, 2, 20, 17, 33, 290));
        ASSERT_TRUE(JPEG::ApplyFaithfulStep(*whole.picture, whole.file, options, 2));
        const std::vector<unsigned char> got = Bytes(*test.picture), all = Bytes(*whole.picture);
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 96 * 3; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * 96 * 3 + x;
                const bool inside = x / 3 >= 16 && x / 3 < 48 && y >= 16 && y < 300;
                ASSERT_EQ(inside ? all[i] : before[i], got[i])
                    << x / 3 << "," << y << " radius " << radius;
            }
    }
}

TEST(FaithfulStep, RefusesAPictureThatIsNotTheFiles) {
    RandomCase test = MakeRandomCase(16, 16, 2, 2, false, 1);
    auto other = Picture(17, 16);
    EXPECT_FALSE(JPEG::ApplyFaithfulStep(*other, test.file, Plain(), 1));
    FileCoefficients empty;
    EXPECT_FALSE(JPEG::ApplyFaithfulStep(*test.picture, empty, Plain(), 1));
    // A component whose blocks do not reach the picture's edge.
    FileCoefficients file;
    EXPECT_FALSE(file.Set(17, 8, {Component(1, 1, 2, 1, 1, Dc(0))}));
    EXPECT_FALSE(file.Reason().empty());
}

// ---- from a real file ---------------------------------------------------------------------

// libjpeg's own decoding of a file lies inside the file's intervals: the step, reading the
// file's coefficients as the statistics read keeps them, leaves it (nearly) as it is. (At
// a right or bottom edge inside a block it need not: the decoding of the padding is not
// the repeated edge the encoder saw, so the size is a multiple of the block here.)
TEST(FaithfulStep, KeepsThePlainDecodingOfAGreyFile) {
    enginetest::JpegRecipe recipe;
    recipe.width = 48;
    recipe.height = 24;
    recipe.components = 1;
    recipe.input = JCS_GRAYSCALE;
    recipe.coded = JCS_GRAYSCALE;
    recipe.quality = 50;
    std::mt19937 random(3);
    for (int i = 0; i < recipe.width * recipe.height; ++i)
        recipe.pixels.push_back(
            static_cast<unsigned char>(20 + (i % recipe.width) * 3 + random() % 40));
    const std::string path = enginetest::TempPath("faithful_grey.jpg");
    ASSERT_TRUE(enginetest::WriteJpeg(path, recipe));

    JPEG::DJpegMetrics metrics;
    FileCoefficients file;
    ASSERT_TRUE(metrics.ReadJpegFile(path, rastra::PictureBudget(), nullptr, &file));
    ASSERT_EQ(1, file.Components());
    EXPECT_EQ(48, file.Width());
    EXPECT_EQ(6, file.Component(0).WidthInBlocks);
    EXPECT_EQ(3, file.Component(0).HeightInBlocks);

    // Decoded with libjpeg's defaults.
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, stream);
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, stream);
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    auto holder = Picture(recipe.width, recipe.height);
    rastra::SimpleImage& picture = *holder;
    std::vector<unsigned char> line(recipe.width);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = line.data();
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, &row, 1);
        for (int x = 0; x < recipe.width; ++x)
            for (int c = 0; c < 3; ++c)
                picture.LineFromTop(y)[3 * x + c] = line[x];
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(stream);
    std::remove(path.c_str());

    const std::vector<unsigned char> before = Bytes(picture);
    ASSERT_TRUE(JPEG::ApplyFaithfulStep(picture, file, Plain(), 1));
    const std::vector<unsigned char> after = Bytes(picture);
    for (std::size_t i = 0; i < after.size(); ++i)
        ASSERT_LE(std::abs(before[i] - after[i]), 1) << i;

    // The step pulls a wrongly brightened copy back towards the file.
    for (int y = 0; y < recipe.height; ++y)
        for (int x = 0; x < recipe.width * 3; ++x)
            picture.LineFromTop(y)[x] =
                static_cast<unsigned char>(std::min(255, picture.LineFromTop(y)[x] + 20));
    ASSERT_TRUE(JPEG::ApplyFaithfulStep(picture, file, Plain(), 1));
    long long moved = 0;
    const std::vector<unsigned char> pulled = Bytes(picture);
    for (std::size_t i = 0; i < pulled.size(); ++i)
        moved += pulled[i] - before[i];
    EXPECT_LT(moved / static_cast<long long>(pulled.size()), 12);
}

TEST(FileCoefficients, CapturesEveryComponentOfAColourFile) {
    enginetest::JpegRecipe recipe;
    recipe.width = 33;
    recipe.height = 17;
    recipe.quality = 75;
    const std::string path = enginetest::TempPath("faithful_colour.jpg");
    ASSERT_TRUE(enginetest::WriteJpeg(path, recipe));
    JPEG::DJpegMetrics metrics;
    FileCoefficients file;
    ASSERT_TRUE(metrics.ReadJpegFile(path, rastra::PictureBudget(), nullptr, &file));
    std::remove(path.c_str());
    ASSERT_EQ(3, file.Components());
    EXPECT_EQ(16, file.McuWidth());
    EXPECT_EQ(16, file.McuHeight());
    EXPECT_EQ(5, file.Component(0).WidthInBlocks);
    EXPECT_EQ(3, file.Component(0).HeightInBlocks);
    EXPECT_EQ(3, file.Component(1).WidthInBlocks);
    EXPECT_EQ(2, file.Component(1).HeightInBlocks);
    EXPECT_EQ(2, file.Component(2).XGroup);
    // The standard luminance table at quality 75 starts 8, 6, 6; chrominance 9, 9.
    EXPECT_EQ(8, file.Component(0).Quantisation[0]);
    EXPECT_EQ(6, file.Component(0).Quantisation[1]);
    EXPECT_EQ(9, file.Component(1).Quantisation[0]);
}

TEST(FileCoefficients, WideBlocksKeepTheirValues) {
    ComponentCoefficients c;
    c.WidthInBlocks = 2;
    c.HeightInBlocks = 1;
    std::int16_t narrow[64] = {}, wide[64] = {};
    narrow[0] = -128;
    narrow[63] = 127;
    wide[0] = 1000;
    wide[5] = -129;
    c.Append(wide);
    c.Append(narrow);
    std::int16_t out[64];
    c.Block(0, 0, out);
    EXPECT_EQ(0, std::memcmp(out, wide, sizeof out));
    c.Block(1, 0, out);
    EXPECT_EQ(0, std::memcmp(out, narrow, sizeof out));
}

} // namespace
