// The engine's fast stages against the plain ones: generated planes of every kind, block
// grids holding every class and count, sizes from 1 x 1 up, each slider position at the
// corners of its range, whole planes and rectangles at the borders, with and without
// worker threads. Outputs and progress steps must be identical.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/deblock_edges.h"
#include "engine/lanes.h"
#include "engine/selective_smooth.h"
#include "engine/smooth_blocks.h"
#include "engine/thread_team.h"
#include "reference/plain_stages.h"
#include "test_planes.h"
#include "wide_lanes_choice.h"

namespace {

using enginetest::StageFixture;

const int kSliderCorners[] = {0, 1, 3, 4, 24, 25, 49, 50, 74, 75, 99, 100};

struct Size {
    int w, h;
};
const Size kSizes[] = {{1, 1},  {3, 5},   {8, 8},   {9, 17}, {16, 16},
                       {31, 9}, {40, 33}, {100, 7}, {67, 70}};

enum class Content { Flat, Noisy, Edges, Gradient, Spiky };
const Content kContents[] = {Content::Flat, Content::Noisy, Content::Edges, Content::Gradient,
                             Content::Spiky};

std::vector<unsigned char> MakePlane(const StageFixture& f, Content content, std::uint32_t seed) {
    const auto noise = enginetest::NoiseBytes(static_cast<std::size_t>(f.W) * f.H, seed);
    switch (content) {
    case Content::Flat:
        return f.Plane(static_cast<unsigned char>(seed * 37 % 256));
    case Content::Noisy:
        return noise;
    case Content::Edges:
        // Blocky steps with a little noise: what deblocking and smoothing act on.
        return f.Plane([&](int x, int y) {
            return 90 + (x / 8 * 13 + y / 8 * 7) % 40 + noise[f.Index(x, y)] % 4;
        });
    case Content::Gradient:
        return f.Plane([&](int x, int y) { return (x * 3 + y * 5) % 256; });
    case Content::Spiky:
        // A quiet plane with spikes of every height: lines whose flatness and range fall on
        // either side of each filter's limits.
        return f.Plane([&](int x, int y) {
            const int n = noise[f.Index(x, y)];
            return 100 + n % 3 + (n / 4 % 5 == 0 ? n / 3 % 48 : 0);
        });
    }
    return {};
}

// A grid holding every class, flat blocks with every count 0..7 (and a few beyond).
void MixBlocks(StageFixture& f, std::uint32_t seed) {
    const auto pick = enginetest::NoiseBytes(f.classes.size(), seed + 1000, 0, 11);
    for (int r = 0; r < f.blocksHigh; ++r) {
        for (int c = 0; c < f.blocksWide; ++c) {
            const int k = pick[static_cast<std::size_t>(r) * f.blocksWide + c];
            if (k <= 7)
                f.SetBlock(c, r, JPEG::Flat, k);
            else if (k == 8)
                f.SetBlock(c, r, JPEG::Textured, 9 + k);
            else if (k == 9)
                f.SetBlock(c, r, JPEG::Detailed, 30);
            else
                f.SetBlock(c, r, JPEG::Flat, k == 10 ? 0 : 1); // more smoothable blocks
        }
    }
}

struct Rect {
    int x0, y0, x1, y1;
};

// Padded rectangles as a run hands them to the stages: the whole picture, and squares at
// the corners and edges snapped to the block grid; and two that are not snapped.
std::vector<Rect> StageRects(int W, int H) {
    const int w = W - 16, h = H - 16;
    auto snap = [&](int x0, int y0, int x1, int y1) {
        x0 = std::max(x0 + 8, 8) / 8 * 8;
        y0 = std::max(y0 + 8, 8) / 8 * 8;
        x1 = std::min((x1 + 8 + 7) / 8 * 8, W - 8);
        y1 = std::min((y1 + 8 + 7) / 8 * 8, H - 8);
        return Rect{x0, y0, x1, y1};
    };
    // And two not snapped (the stages take any rectangle): the whole picture less a few
    // pixels on each side, and a small one inside.
    return {snap(0, 0, w, h),
            snap(-50, -50, 9, 9),
            snap(w - 9, h - 9, w + 50, h + 50),
            snap(w - 9, -50, w + 50, 12),
            snap(3, h / 2, 20, h / 2 + 16),
            Rect{11, 13, W - 11, H - 13},
            Rect{21, 19, std::min(45, W - 8), std::min(37, H - 8)}};
}

struct Outcome {
    std::vector<unsigned char> plane;
    std::vector<int> steps;
};

using StageFn = std::function<void(const JPEG::StageContext&, const unsigned char* in,
                                   unsigned char* out, const Rect&)>;

// Runs one stage implementation on copies of the inputs, recording its progress steps.
Outcome RunStage(StageFixture& f, JPEG::ThreadTeam* team, const StageFn& stage,
                 const std::vector<unsigned char>& in, std::vector<unsigned char> out,
                 const Rect& r) {
    f.steps.clear();
    JPEG::StageContext context = f.Context();
    context.Team = team;
    stage(context, in.data(), out.data(), r);
    return {std::move(out), f.steps};
}

// Every case of the table, each stage pair compared with no team and with a team of three,
// on each path of the lanes the processor has.
void CompareStages(const StageFn& fast, const StageFn& plain, bool outputIsCopyOfInput) {
    JPEG::ThreadTeam team(3);
    std::uint32_t seed = 1;
    for (const Size& size : kSizes) {
        for (Content content : kContents) {
            StageFixture f(size.w, size.h);
            MixBlocks(f, ++seed);
            const auto in = MakePlane(f, content, seed);
            const auto out = outputIsCopyOfInput ? in : MakePlane(f, Content::Noisy, seed + 7);
            for (const Rect& r : StageRects(f.W, f.H)) {
                SCOPED_TRACE(testing::Message()
                             << size.w << "x" << size.h << " content " << static_cast<int>(content)
                             << " rect " << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1);
                const Outcome expected = RunStage(f, nullptr, plain, in, out, r);
                for (enginetest::LanePath path : enginetest::kLanePaths) {
                    const enginetest::LanePathChoice choice(path);
                    for (JPEG::ThreadTeam* t : {static_cast<JPEG::ThreadTeam*>(nullptr), &team}) {
                        const Outcome got = RunStage(f, t, fast, in, out, r);
                        ASSERT_EQ(got.plane, expected.plane)
                            << (t ? "team, " : "alone, ") << enginetest::LanePathName(path);
                        ASSERT_EQ(got.steps, expected.steps)
                            << (t ? "team, " : "alone, ") << enginetest::LanePathName(path);
                    }
                }
            }
        }
    }
}

TEST(FastStages, SelectiveSmoothMatchesThePlainStage) {
    // The slider's thresholds, then some no slider gives (the public function takes any):
    // above every difference of two samples, and beyond 16-bit lanes, one of them 65600 in
    // flat blocks (65536 + 64).
    std::vector<double> thresholds;
    for (int artifacts : kSliderCorners)
        thresholds.push_back(artifacts * 0.005 * 255.0);
    for (double large : {300.0, 1e5, 65600 / 1.5})
        thresholds.push_back(large);
    for (double a : thresholds) {
        SCOPED_TRACE(testing::Message() << "threshold " << a);
        CompareStages(
            [a](const JPEG::StageContext& c, const unsigned char* in, unsigned char* out,
                const Rect& r) { JPEG::SelectiveSmooth(c, a, in, out, r.x0, r.y0, r.x1, r.y1); },
            [a](const JPEG::StageContext& c, const unsigned char* in, unsigned char* out,
                const Rect& r) {
                reference::SelectiveSmooth(c, a, in, out, r.x0, r.y0, r.x1, r.y1);
            },
            false);
        if (HasFatalFailure())
            return;
    }
}

TEST(FastStages, DeblockEdgesMatchesThePlainStage) {
    for (int blotch : kSliderCorners) {
        SCOPED_TRACE(testing::Message() << "blotch " << blotch);
        const double b = blotch * 0.005 * 128.0;
        // The filter plane starts as a copy of the test plane, as in a run.
        CompareStages(
            [b](const JPEG::StageContext& c, const unsigned char* test, unsigned char* filter,
                const Rect& r) { JPEG::DeblockEdges(c, b, test, filter, r.x0, r.y0, r.x1, r.y1); },
            [b](const JPEG::StageContext& c, const unsigned char* test, unsigned char* filter,
                const Rect& r) {
                reference::DeblockEdges(c, b, test, filter, r.x0, r.y0, r.x1, r.y1);
            },
            true);
        if (HasFatalFailure())
            return;
    }
}

// Deblocking gives each thread a strip of columns for both passes: pictures as wide as
// photos, so that each strip holds many blocks and the passes go down it in several steps,
// with teams of two and three, whole pictures and a rectangle off the block grid.
TEST(FastStages, DeblockEdgesOnWidePicturesMatchesThePlainStage) {
    JPEG::ThreadTeam two(2), three(3);
    std::uint32_t seed = 500;
    for (const Size& size : {Size{2100, 70}, Size{3300, 41}}) {
        for (Content content : {Content::Edges, Content::Spiky}) {
            StageFixture f(size.w, size.h);
            MixBlocks(f, ++seed);
            const auto in = MakePlane(f, content, seed);
            for (int blotch : {20, 100}) {
                const double b = blotch * 0.005 * 128.0;
                for (const Rect& r :
                     {Rect{8, 8, f.W - 8, f.H - 8}, Rect{11, 13, f.W - 21, f.H - 9}}) {
                    SCOPED_TRACE(testing::Message() << size.w << "x" << size.h << " content "
                                                    << static_cast<int>(content) << " blotch "
                                                    << blotch << " rect " << r.x0 << "," << r.y0);
                    auto expected = in;
                    reference::DeblockEdges(f.Context(false), b, in.data(), expected.data(), r.x0,
                                            r.y0, r.x1, r.y1);
                    for (JPEG::ThreadTeam* team : {&two, &three}) {
                        auto got = in;
                        JPEG::StageContext context = f.Context(false);
                        context.Team = team;
                        JPEG::DeblockEdges(context, b, in.data(), got.data(), r.x0, r.y0, r.x1,
                                           r.y1);
                        ASSERT_EQ(got, expected) << "team of " << team->Size();
                    }
                }
            }
        }
    }
}

TEST(FastStages, SmoothBlocksMatchesThePlainStage) {
    for (int artifacts : kSliderCorners) {
        SCOPED_TRACE(testing::Message() << "artifacts " << artifacts);
        const double s = artifacts * 0.000625 * 64.0;
        CompareStages(
            [s](const JPEG::StageContext& c, const unsigned char* in, unsigned char* out,
                const Rect& r) { JPEG::SmoothBlocks(c, s, in, out, r.x0, r.y0, r.x1, r.y1); },
            [s](const JPEG::StageContext& c, const unsigned char* in, unsigned char* out,
                const Rect& r) { reference::SmoothBlocks(c, s, in, out, r.x0, r.y0, r.x1, r.y1); },
            false);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
