// quellmark-faithful-timing FILE.jpg REPAIRED.bmp THREADS [RUNS]: the faithful step alone on a
// repaired picture of FILE.jpg (the command line's output with --no-faithful, saved as BMP),
// against libjpeg decoding FILE.jpg into memory, the runs taken in turn. Prints the fastest
// run of each in milliseconds: the decode, the projection alone (guided chroma off), the
// product's step, the same with the portable kernels (no wider vectors than the build's
// target), and a checksum of the product's result, so that a faster step can be checked
// against the one before it; then the median of each, for a machine under other load.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "engine/faithful_band.h"
#include "engine/faithful_step.h"
#include "engine/file_coefficients.h"
#include "engine/suggested_faithful.h"
#include "imagefiles/image_loader.h"
#include "imaging/common_image/common_image.h"
#include "imaging/image.h"
#include "picture_checksum.h"

namespace {

using Clock = std::chrono::steady_clock;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool ReadCoefficients(const char* name, JPEG::FileCoefficients& coefficients) {
    File file(std::fopen(name, "rb"));
    if (!file)
        return false;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file.get());
    jpeg_read_header(&cinfo, TRUE);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
    const bool held = coefficients.Capture(cinfo, arrays);
    jpeg_destroy_decompress(&cinfo);
    return held;
}

// The whole decode into memory, as djpeg makes it (its default settings), less the writing.
void Decode(const std::vector<unsigned char>& bytes, std::vector<unsigned char>& pixels) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    const std::size_t stride =
        static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components;
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
}

void CopyPixels(const rastra::Image& from, rastra::Image& to) {
    for (int y = 0; y < from.m_nHeight; ++y)
        std::copy_n(from.LineFromTop(y), 3 * from.m_nWidth, to.LineFromTop(y));
}

double Ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: quellmark-faithful-timing FILE.jpg REPAIRED.bmp THREADS [RUNS]\n");
        return 2;
    }
    const int threads = std::atoi(argv[3]);
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 7;
    JPEG::FileCoefficients coefficients;
    if (!ReadCoefficients(argv[1], coefficients)) {
        std::fprintf(stderr, "quellmark-faithful-timing: %s: no coefficients held\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> bytes;
    {
        File file(std::fopen(argv[1], "rb"));
        for (int c; file && (c = std::fgetc(file.get())) != EOF;)
            bytes.push_back(static_cast<unsigned char>(c));
    }
    rastra::SimpleImageLoader loader;
    rastra::GDIImage repaired;
    if (!loader.Load(argv[2], repaired, rastra::ffBMP, false) ||
        repaired.m_nWidth != coefficients.Width() || repaired.m_nHeight != coefficients.Height()) {
        std::fprintf(stderr, "quellmark-faithful-timing: %s: not the file's repaired picture\n",
                     argv[2]);
        return 1;
    }
    rastra::GDIImage work;
    work.Create(repaired.m_nWidth, repaired.m_nHeight, repaired.m_nFormat, repaired.m_nSampleType,
                repaired.m_nOrientation);
    JPEG::FaithfulOptions projection;
    projection.GuidedRadius = 0;
    const JPEG::FaithfulOptions product = JPEG::SuggestFaithfulOptions(coefficients);
    std::vector<unsigned char> pixels;
    std::vector<double> decode, alone, step, portable;
    std::uint64_t sum = 0, portableSum = 0;
    const auto timed = [&](const JPEG::FaithfulOptions& options, bool portableLanes,
                           std::vector<double>& times) {
        CopyPixels(repaired, work);
        const auto start = Clock::now();
        JPEG::faithful::ApplyFaithfulStepWith(work, coefficients, options, threads, 0, 0,
                                              work.m_nWidth - 1, work.m_nHeight - 1, portableLanes);
        times.push_back(Ms(start));
    };
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        Decode(bytes, pixels);
        decode.push_back(Ms(start));
        timed(projection, false, alone);
        timed(product, false, step);
        sum = PictureChecksum(work);
        timed(product, true, portable);
        portableSum = PictureChecksum(work);
    }
    const auto fastest = [](const std::vector<double>& times) {
        return *std::min_element(times.begin(), times.end());
    };
    std::printf("decode %.1f ms, projection %.1f ms (%.2f x), step %.1f ms (%.2f x), portable "
                "%.1f ms (%.2f x), result %016llx\n",
                fastest(decode), fastest(alone), fastest(alone) / fastest(decode), fastest(step),
                fastest(step) / fastest(decode), fastest(portable),
                fastest(portable) / fastest(decode), static_cast<unsigned long long>(sum));
    std::printf("medians: decode %.1f ms, projection %.1f ms, step %.1f ms, portable %.1f ms\n",
                Median(decode), Median(alone), Median(step), Median(portable));
    if (portableSum != sum) {
        std::fprintf(stderr, "quellmark-faithful-timing: the portable kernels gave %016llx\n",
                     static_cast<unsigned long long>(portableSum));
        return 1;
    }
    return 0;
}
