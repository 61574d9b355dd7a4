// quellmark-load-timing FILE.jpg [THREADS]: the parts of opening a photo for repair, each
// timed alone on the same file, and the open itself as the command line does it (the
// statistics and coefficients read beside the decoding, the decoder's layout kept). Prints
// one line per part, "NAME MILLISECONDS", the median of seven runs, each run on fresh memory
// as a repair has it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/file_coefficients.h"
#include "engine/jpeg_fixer.h"
#include "engine/jpeg_metrics.h"
#include "imagefiles/image_loader.h"
#include "imaging/image.h"
#include "workflow/open_picture.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F> double MedianMs(F&& f) {
    std::vector<double> times;
    for (int run = 0; run < 7; ++run) {
        const auto start = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quellmark-load-timing FILE.jpg [THREADS]\n");
        return 2;
    }
    const char* file = argv[1];
    const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
    bool ok = true;

    // Each part takes fresh memory, as a repair does.
    rastra::GDIImage picture;
    const double decode = MedianMs([&] {
        rastra::SimpleImageLoader loader;
        rastra::GDIImage decoded;
        ok = loader.Load(file, decoded, rastra::ffJPEG, true) && ok;
    });
    {
        rastra::SimpleImageLoader loader;
        ok = loader.Load(file, picture, rastra::ffJPEG, true) && ok;
    }
    JPEG::DJpegMetrics metrics;
    const double grid = MedianMs([&] {
        rastra::ReadProblem problem;
        ok = metrics.ReadJpegFile(file, rastra::PictureBudget(), &problem) && ok;
    });
    JPEG::FileCoefficients coefficients;
    const double statistics = MedianMs([&] {
        rastra::ReadProblem problem;
        ok = metrics.ReadJpegFile(file, rastra::PictureBudget(), &problem, &coefficients) && ok;
    });
    const double convert = MedianMs([&] {
        JPEG::DJpegFixer engine;
        engine.SetThreads(threads);
        ok = engine.LoadPicture(picture, JPEG::DJpegMetrics(metrics)) && ok;
    });
    const double open = MedianMs([&] {
        JPEG::DJpegFixer engine;
        engine.SetThreads(threads);
        workflow::OpenOptions options;
        options.WorkingLayout = false;
        options.Coefficients = &coefficients;
        workflow::Metadata metadata;
        rastra::GDIImage opened;
        ok = static_cast<bool>(workflow::OpenForRepair(file, options, engine, opened, metadata)) &&
             ok;
    });
    if (!ok) {
        std::fprintf(stderr, "quellmark-load-timing: %s: cannot be opened\n", file);
        return 1;
    }
    std::printf("decode %.1f\nstatistics %.1f\nstatistics-and-coefficients %.1f\nconversion "
                "%.1f\nopen %.1f\n",
                decode, grid, statistics, convert, open);
    return 0;
}
