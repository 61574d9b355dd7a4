// quellmark-preview-timing FILE.jpg [THREADS]: the engine's part of one live preview
// (ProcessRect and RenderRect of the 100 x 100 square in the middle of the picture) against
// one full run (ProcessAll and RenderAll) at the same slider positions, both measured here
// on the same loaded picture. Prints the median times and their ratio; the first preview
// after a full run is shown apart, because it also puts back what the full run changed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/jpeg_fixer.h"
#include "imaging/image.h"
#include "workflow/open_picture.h"
#include "workflow/positions.h"
#include "workflow/repair.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F> double TimeMs(F&& f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quellmark-preview-timing FILE.jpg [THREADS]\n");
        return 2;
    }
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    rastra::GDIImage picture;
    workflow::Metadata metadata;
    JPEG::DJpegFixer fixer;
    fixer.SetThreads(threads);
    if (const workflow::Status opened =
            workflow::OpenForRepair(argv[1], {}, fixer, picture, metadata);
        !opened) {
        std::fprintf(stderr, "quellmark-preview-timing: %s: %s\n", argv[1], opened.Text().c_str());
        return 1;
    }
    workflow::ApplyPositions(fixer, workflow::kDefaultPositions);
    rastra::GDIImage result, preview;
    result.Assign(picture);
    preview.Assign(picture);

    std::vector<double> full, first, steady;
    const int cx = picture.m_nWidth / 2 - 50, cy = picture.m_nHeight / 2 - 50;
    for (int round = 0; round < 5; ++round) {
        full.push_back(TimeMs([&] { workflow::Repair(fixer, {}, result); }));
        // A drag: previews one after another, each a few pixels on.
        for (int step = 0; step < 8; ++step) {
            const double ms = TimeMs([&] {
                int x0 = cx + step, y0 = cy + step, x1 = x0 + 100, y1 = y0 + 100;
                fixer.ProcessRect(x0, y0, x1, y1);
                fixer.RenderRect(&preview, x0, y0, x1, y1);
            });
            (step == 0 ? first : steady).push_back(ms);
        }
    }
    const double f = Median(full), p = Median(steady), p0 = Median(first);
    std::printf("full run %.1f ms, preview %.2f ms (%.1f %%), first preview after a full run "
                "%.2f ms (%.1f %%)\n",
                f, p, 100 * p / f, p0, 100 * p0 / f);
    return 0;
}
