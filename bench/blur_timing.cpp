// quellmark-blur-timing FILE.jpg REPAIRED.bmp THREADS [RUNS]: the smoothing of the flat blocks
// alone (at the radius the product takes for FILE.jpg) on a repaired picture of FILE.jpg (the
// command line's output with --no-faithful, saved as BMP). Prints the fastest and the median
// run in milliseconds and a checksum of the result, so that a faster smoothing can be checked
// against the one before it; then the same with the portable kernels (no wider vectors than
// the build's target), the runs taken in turn.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/file_coefficients.h"
#include "engine/flat_block_blur.h"
#include "engine/jpeg_metrics.h"
#include "engine/lanes.h"
#include "imagefiles/image_loader.h"
#include "imaging/common_image/common_image.h"
#include "imaging/image.h"
#include "picture_checksum.h"

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: quellmark-blur-timing FILE.jpg REPAIRED.bmp THREADS [RUNS]\n");
        return 2;
    }
    const int threads = std::atoi(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 9;
    JPEG::FileCoefficients coefficients;
    JPEG::DJpegMetrics metrics;
    if (!metrics.ReadJpegFile(argv[1], rastra::PictureBudget(), nullptr, &coefficients) ||
        coefficients.Components() == 0) {
        std::fprintf(stderr, "quellmark-blur-timing: %s: no coefficients held\n", argv[1]);
        return 1;
    }
    rastra::SimpleImageLoader loader;
    rastra::GDIImage repaired;
    if (!loader.Load(argv[2], repaired, rastra::ffBMP, false) ||
        repaired.m_nWidth != coefficients.Width() || repaired.m_nHeight != coefficients.Height()) {
        std::fprintf(stderr, "quellmark-blur-timing: %s: not the file's repaired picture\n",
                     argv[2]);
        return 1;
    }
    const int radius = JPEG::FlatBlockBlurRadius(coefficients);
    rastra::GDIImage work;
    work.Create(repaired.m_nWidth, repaired.m_nHeight, repaired.m_nFormat, repaired.m_nSampleType,
                repaired.m_nOrientation);
    std::vector<double> times[2];
    std::uint64_t sums[2] = {};
    for (int run = 0; run < runs; ++run)
        for (int portable = 0; portable < 2; ++portable) {
            JPEG::lanes::WideLanesAllowed() = portable == 0;
            for (int y = 0; y < repaired.m_nHeight; ++y)
                std::copy_n(repaired.LineFromTop(y), 3 * repaired.m_nWidth, work.LineFromTop(y));
            const auto start = Clock::now();
            JPEG::BlurFlatBlocks(work, coefficients, radius, threads);
            times[portable].push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            sums[portable] = PictureChecksum(work);
        }
    for (int portable = 0; portable < 2; ++portable) {
        std::vector<double>& t = times[portable];
        std::sort(t.begin(), t.end());
        std::printf("blur%s (radius %d, %d threads): fastest %.2f ms, median %.2f ms, result "
                    "%016llx\n",
                    portable ? ", portable" : "", radius, threads, t.front(), t[t.size() / 2],
                    static_cast<unsigned long long>(sums[portable]));
    }
    if (sums[1] != sums[0]) {
        std::fprintf(stderr, "quellmark-blur-timing: the portable kernels gave another result\n");
        return 1;
    }
    return 0;
}
