// quellmark-tool-timing FILE.jpg THREADS: the picture tools alone on a decoded photo, with
// THREADS threads: the median filter (square, radius 3 and 10) and a bicubic resize to 10
// megapixels. Prints one line per tool, "NAME MILLISECONDS", the fastest of five runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "imagefiles/image_loader.h"
#include "imaging/common_image/common_image.h"
#include "imaging/image.h"
#include "tools/median_filter.h"
#include "tools/resample.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F> double FastestMs(F&& f) {
    double best = 1e300;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quellmark-tool-timing FILE.jpg THREADS\n");
        return 2;
    }
    const int threads = std::atoi(argv[2]);
    rastra::SimpleImageLoader loader;
    rastra::GDIImage picture;
    if (!loader.Load(argv[1], picture, rastra::ffJPEG, true) ||
        !picture.ChangeOrientation(rastra::orTopDown) || !picture.ConvertFormat(rastra::ifBGR)) {
        std::fprintf(stderr, "quellmark-tool-timing: %s: not a JPEG file\n", argv[1]);
        return 1;
    }
    const int w = picture.m_nWidth, h = picture.m_nHeight, stride = picture.RowBytes();
    std::vector<unsigned char> source(std::size_t(stride) * h), filtered(source.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(picture.m_ppRows[y], stride, source.data() + std::size_t(y) * stride);
    for (int radius : {3, 10}) {
        const double ms = FastestMs([&] {
            MedianFilter(w, h, stride, source.data(), filtered.data(), radius, msSquare, nullptr,
                         nullptr, threads);
        });
        std::printf("median%d %.1f\n", radius, ms);
    }

    // The resize keeps the proportions and makes 10 megapixels.
    const double scale = std::sqrt(10e6 / (double(w) * h));
    CommonImage::RastraImageType src, dst;
    src.Attach(&picture);
    dst.NewImage(static_cast<int>(w * scale), static_cast<int>(h * scale));
    auto* resized = static_cast<rastra::GDIImage*>(dst.GetImage());
    if (!dst.IsValid() || !resized->ChangeOrientation(rastra::orTopDown) ||
        !resized->ConvertFormat(rastra::ifBGR)) {
        src.Detach();
        std::fprintf(stderr, "quellmark-tool-timing: no memory for the resized picture\n");
        return 1;
    }
    const double ms = FastestMs([&] { ResampleImage(src, dst, rmBicubic, threads); });
    std::printf("bicubic %.1f %dx%d\n", ms, dst.Width(), dst.Height());
    src.Detach();
    return 0;
}
