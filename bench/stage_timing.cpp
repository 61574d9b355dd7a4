// quellmark-stage-timing FILE.jpg [THREADS [default|max|B,A,C,K [ROUNDS]]]: where a repair's
// time goes. Opens the picture for repair (timed once), then times each of the three stages
// on the three planes, one full ProcessAll and one RenderAll, at the default slider
// positions, with all four at 100, or at the four positions given (blotch, artifacts,
// contrast, crispness, 0..100 each, e.g. 30,30,0,0 for what a quality-30 file suggests). Prints the
// fastest of ROUNDS rounds (5 unless given) for each, the stages summed over the planes. THREADS 0
// or absent: one per processor.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/deblock_edges.h"
#include "engine/jpeg_fixer.h"
#include "engine/selective_smooth.h"
#include "engine/smooth_blocks.h"
#include "engine/thread_team.h"
#include "imaging/image.h"
#include "workflow/open_picture.h"
#include "workflow/positions.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F> double TimeMs(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int Usage() {
    std::fprintf(stderr, "usage: quellmark-stage-timing FILE.jpg [THREADS [default|max|B,A,C,K "
                         "[ROUNDS]]]\n");
    return 2;
}

// "default", "max" or four positions 0..100 separated by commas.
bool ParsePositions(const std::string& text, workflow::SliderPositions& positions) {
    if (text == "default") {
        positions = workflow::kDefaultPositions;
        return true;
    }
    if (text == "max") {
        positions = workflow::SliderPositions{100, 100, 100, 100};
        return true;
    }
    int values[4];
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &values[0], &values[1], &values[2], &values[3],
                    &tail) != 4)
        return false;
    for (int v : values) {
        if (v < 0 || v > 100)
            return false;
    }
    positions = workflow::SliderPositions{values[0], values[1], values[2], values[3]};
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 5)
        return Usage();
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string setting = argc > 3 ? argv[3] : "default";
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    workflow::SliderPositions positions;
    if (threads < 0 || rounds < 1 || !ParsePositions(setting, positions))
        return Usage();

    rastra::GDIImage picture;
    workflow::Metadata metadata;
    JPEG::DJpegFixer fixer;
    fixer.SetThreads(threads);
    workflow::Status opened;
    const double open =
        TimeMs([&] { opened = workflow::OpenForRepair(argv[1], {}, fixer, picture, metadata); });
    if (!opened) {
        std::fprintf(stderr, "quellmark-stage-timing: %s: %s\n", argv[1], opened.Text().c_str());
        return 1;
    }
    workflow::ApplyPositions(fixer, positions);
    rastra::GDIImage result;
    result.Assign(picture);

    // The stages as a run calls them, on planes of this tool's own: the source plane into a
    // work plane, that copied to a scratch plane and deblocked, smoothed back into the work
    // plane. The team is the engine's size; none for one thread, as in the engine.
    const int W = fixer.PaddedWidth, H = fixer.PaddedHeight;
    const std::size_t planeSize = static_cast<std::size_t>(W) * H;
    const int teamSize = threads > 0 ? threads : JPEG::AvailableProcessors();
    JPEG::ThreadTeam team(teamSize);
    JPEG::StageContext context;
    context.PaddedWidth = W;
    context.PaddedHeight = H;
    context.Metrics = &fixer.Metrics();
    context.Team = teamSize > 1 ? &team : nullptr;
    std::vector<unsigned char> work(planeSize), scratch(planeSize);

    enum { kSelective, kDeblock, kSmooth, kProcess, kRender, kCount };
    std::vector<double> best(kCount, 1e300);
    for (int round = 0; round < rounds; ++round) {
        double t[kCount] = {};
        for (int p = 0; p < 3; ++p) {
            const unsigned char* source = fixer.SourcePlane(p);
            std::memcpy(work.data(), source, planeSize);
            t[kSelective] += TimeMs([&] {
                JPEG::SelectiveSmooth(context, fixer.ArtifactThreshold, source, work.data(), 8, 8,
                                      W - 8, H - 8);
            });
            std::memcpy(scratch.data(), work.data(), planeSize);
            t[kDeblock] += TimeMs([&] {
                JPEG::DeblockEdges(context, fixer.DeblockStrength, work.data(), scratch.data(), 8,
                                   8, W - 8, H - 8);
            });
            t[kSmooth] += TimeMs([&] {
                JPEG::SmoothBlocks(context, fixer.BlockSmoothStrength, scratch.data(), work.data(),
                                   8, 8, W - 8, H - 8);
            });
        }
        t[kProcess] = TimeMs([&] { fixer.ProcessAll(); });
        t[kRender] = TimeMs([&] { fixer.RenderAll(&result); });
        for (int i = 0; i < kCount; ++i)
            best[i] = std::min(best[i], t[i]);
    }
    std::printf("open %.1f  selective smooth %.1f  deblock %.1f  smooth blocks %.1f  |  "
                "ProcessAll %.1f  RenderAll %.1f  (ms; %s positions, %d thread(s), fastest of "
                "%d)\n",
                open, best[kSelective], best[kDeblock], best[kSmooth], best[kProcess],
                best[kRender], setting.c_str(), teamSize, rounds);
    return 0;
}
