// The in-block smoothing estimates most values in float and computes only the pixels whose
// estimate lies near an integer exactly. A bound that is too small shows only on the few
// pixels whose value before truncation lies within it of an integer, so these tests run the
// fast smoothing and the plain one over a large number of pixels of the kinds that produce
// such values (smooth gradients of fractional slope, two-level textures of small and exact
// steps, quiet noise, saturated levels), for every kernel the block classes give and
// every strength the sliders give, and for kernels and strengths beyond those that the
// public function takes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/smooth_blocks.h"
#include "engine/thread_team.h"
#include "reference/plain_stages.h"
#include "test_planes.h"
#include "wide_lanes_choice.h"

namespace {

using enginetest::StageFixture;

struct Content {
    std::string name;
    std::function<int(int x, int y, const std::vector<unsigned char>& noise, int W)> value;
};

int Clamp255(int v) {
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

std::vector<Content> Contents() {
    std::vector<Content> contents;
    // Gradients whose slopes are not integers: each window holds a different rounding
    // pattern, so the Gaussian means take many fractional parts.
    const double slopes[][3] = {{40.3, 0.13, 0.07}, {10.0, 0.61, 0.29}, {200.5, -1.7, 0.9},
                                {3.0, 3.3, 2.1},    {128.0, 0.5, 0.5},  {250.0, -0.37, -2.9}};
    for (const auto& s : slopes) {
        const double c0 = s[0], a = s[1], b = s[2];
        contents.push_back({"gradient " + std::to_string(a) + "," + std::to_string(b),
                            [=](int x, int y, const std::vector<unsigned char>&, int) {
                                return Clamp255(static_cast<int>(c0 + a * x + b * y));
                            }});
    }
    // Two levels, the upper chosen by density: steps of 1 and 2, and the steps that make
    // d = n^2 k^2 for a few pixels (3, 5, 6, 7, 14 against strengths 1 and 2), sparse and
    // half filled, at dark, middle and bright levels.
    for (int step : {1, 2, 3, 5, 6, 7, 14, 60}) {
        for (int level : {0, 117, 241}) {
            for (int per16 : {1, 8}) {
                contents.push_back(
                    {"two-level " + std::to_string(level) + "+" + std::to_string(step) + " " +
                         std::to_string(per16) + "/16",
                     [=](int x, int y, const std::vector<unsigned char>& noise, int W) {
                         const bool up = noise[static_cast<std::size_t>(y) * W + x] % 16 < per16;
                         return Clamp255(level + (up ? step : 0));
                     }});
            }
        }
    }
    // A gradient under a one-level texture, and quiet noise of two and five levels.
    contents.push_back(
        {"gradient with texture", [](int x, int y, const std::vector<unsigned char>& noise, int W) {
             return Clamp255(60 + x * 7 / 10 + y / 3 +
                             noise[static_cast<std::size_t>(y) * W + x] % 2);
         }});
    for (int spread : {2, 5}) {
        contents.push_back({"noise " + std::to_string(spread),
                            [=](int x, int y, const std::vector<unsigned char>& noise, int W) {
                                return 90 + noise[static_cast<std::size_t>(y) * W + x] % spread;
                            }});
    }
    return contents;
}

std::vector<unsigned char> MakePlane(const StageFixture& f, const Content& content,
                                     std::uint32_t seed) {
    const auto noise = enginetest::NoiseBytes(static_cast<std::size_t>(f.W) * f.H, seed);
    return f.Plane([&](int x, int y) { return content.value(x, y, noise, f.W); });
}

// Every kernel the block classes give (flat counts 0..7, the busy classes' 0.2 and outside)
// at the strengths of the artifact slider's corners and the engine's largest, 64, on each
// path of the lanes. Whole columns of blocks share their kernel, so the blocks go to the
// certified estimate stacked as far as a band allows.
TEST(SmoothRounding, WholeStageMatchesThePlainStage) {
    const int sliders[] = {0, 1, 24, 25, 49, 50, 74, 75, 99, 100};
    std::vector<double> strengths;
    for (int a : sliders)
        strengths.push_back(a * 0.000625 * 64.0);
    strengths.push_back(64.0);
    JPEG::ThreadTeam two(2), three(3), seven(7);
    JPEG::ThreadTeam* const teams[] = {nullptr, &two, &three, &seven};
    // 64 x 64 pixels for every content; and for every third, 61 x 53, whose last block row
    // and column are partial, so that the columns stacked down a band stop above a block
    // of fewer rows. One block class and count for the whole plane but the last block
    // column, which cycles through the others.
    struct Size {
        int w, h;
        std::size_t contentStep;
    };
    const Size sizes[] = {{64, 64, 1}, {61, 53, 3}};
    const std::vector<Content> contents = Contents();
    std::uint32_t seed = 7;
    for (const Size& size : sizes) {
        for (std::size_t c = 0; c < contents.size(); c += size.contentStep) {
            const Content& content = contents[c];
            for (int count = 0; count <= 7; ++count) {
                StageFixture f(size.w, size.h, JPEG::Flat, count);
                for (int row = 0; row < f.blocksHigh; ++row) {
                    const int k = (row + count) % 10;
                    if (k <= 7)
                        f.SetBlock(f.blocksWide - 1, row, JPEG::Flat, k);
                    else
                        f.SetBlock(f.blocksWide - 1, row, k == 8 ? JPEG::Textured : JPEG::Outside);
                }
                const auto input = MakePlane(f, content, ++seed);
                for (std::size_t i = 0; i < strengths.size(); ++i) {
                    const double s = strengths[i];
                    // The bands of block rows go to no team or to teams of 2, 3 and 7 in turn.
                    JPEG::ThreadTeam* team = teams[(i + static_cast<std::size_t>(count)) % 4];
                    SCOPED_TRACE(testing::Message()
                                 << size.w << "x" << size.h << " " << content.name << " count "
                                 << count << " strength " << s << " team "
                                 << (team ? team->Size() : 0));
                    auto expected = f.Plane(0);
                    reference::SmoothBlocks(f.Context(false), s, input.data(), expected.data(), 8,
                                            8, f.W - 8, f.H - 8);
                    for (enginetest::LanePath path : enginetest::kLanePaths) {
                        const enginetest::LanePathChoice choice(path);
                        auto got = f.Plane(0);
                        JPEG::StageContext context = f.Context(false);
                        context.Team = team;
                        JPEG::SmoothBlocks(context, s, input.data(), got.data(), 8, 8, f.W - 8,
                                           f.H - 8);
                        ASSERT_EQ(got, expected) << enginetest::LanePathName(path);
                    }
                }
            }
        }
    }
}

struct KernelCase {
    double sigma;
    int radius;
};

// The public per-block function takes any spread, radius and strength: wide and narrow
// spreads against each radius (weights down to far below float's normal range), and the
// strengths on either side of where n^2 k^2 reaches 2^24 (585 and 586 for radius 3, 1365
// and 1366 for radius 1), with negative and zero strengths.
TEST(SmoothRounding, AnyKernelAndStrengthMatchesThePlainBlock) {
    const KernelCase kernels[] = {{1.5, 3}, {1.5, 1}, {2.9, 3}, {0.3, 3},  {0.3, 1},
                                  {0.5, 2}, {1.0, 2}, {0.7, 1}, {0.12, 3}, {0.25, 2}};
    const int strengths[] = {-3, 0, 1, 2, 3, 4, 17, 64, 585, 586, 1365, 1366};
    const std::vector<Content> contents = Contents();
    std::uint32_t seed = 99;
    for (const KernelCase& k : kernels) {
        for (std::size_t c = 0; c < contents.size(); c += 3) {
            StageFixture f(40, 32);
            const auto input = MakePlane(f, contents[c], ++seed);
            for (int strength : strengths) {
                SCOPED_TRACE(testing::Message() << contents[c].name << " sigma " << k.sigma
                                                << " radius " << k.radius << " k " << strength);
                auto expected = f.Plane(0);
                auto got = f.Plane(0);
                // The whole picture as one area (whole blocks), then a part not aligned to
                // blocks whose last tiles are partial; on each path of the lanes.
                for (enginetest::LanePath path : enginetest::kLanePaths) {
                    const enginetest::LanePathChoice choice(path);
                    reference::AdaptiveGaussianBlock(input.data(), expected.data(), f.W, 8, 8, 32,
                                                     40, k.sigma, k.radius, strength);
                    JPEG::AdaptiveGaussianBlock(input.data(), got.data(), f.W, 8, 8, 32, 40,
                                                k.sigma, k.radius, strength);
                    ASSERT_EQ(got, expected) << enginetest::LanePathName(path);
                    reference::AdaptiveGaussianBlock(input.data(), expected.data(), f.W, 11, 9, 21,
                                                     27, k.sigma, k.radius, strength);
                    JPEG::AdaptiveGaussianBlock(input.data(), got.data(), f.W, 11, 9, 21, 27,
                                                k.sigma, k.radius, strength);
                    ASSERT_EQ(got, expected) << enginetest::LanePathName(path);
                }
            }
        }
    }
}

} // namespace
