// quellmark-faithful-timing FILE.jpg REPAIRED.bmp THREADS [RUNS]: the faithful step alone on a
// repaired picture of FILE.jpg (the command line's output with --no-faithful, saved as BMP),
// against libjpeg decoding FILE.jpg into memory, the runs taken in turn. Prints the fastest
// run of each in milliseconds: the decode, the projection alone (guided chroma off), the
// product's step, and a checksum of the product's result, so that a faster step can be
// checked against the one before it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include "engine/faithful_step.h"
#include "engine/file_coefficients.h"
#include "imagefiles/image_loader.h"
#include "imaging/common_image/common_image.h"
#include "imaging/image.h"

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

std::uint64_t Checksum(const rastra::Image& picture) {
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < picture.m_nHeight; ++y) {
        const unsigned char* line = picture.LineFromTop(y);
        for (int i = 0; i < 3 * picture.m_nWidth; ++i)
            hash = (hash ^ line[i]) * 1099511628211ull;
    }
    return hash;
}

void CopyPixels(const rastra::Image& from, rastra::Image& to) {
    for (int y = 0; y < from.m_nHeight; ++y)
        std::copy_n(from.LineFromTop(y), 3 * from.m_nWidth, to.LineFromTop(y));
}

double Ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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
    const JPEG::FaithfulOptions product;
    std::vector<unsigned char> pixels;
    double decode = 1e300, alone = 1e300, step = 1e300;
    std::uint64_t sum = 0;
    for (int run = 0; run < runs; ++run) {
        auto start = Clock::now();
        Decode(bytes, pixels);
        decode = std::min(decode, Ms(start));
        CopyPixels(repaired, work);
        start = Clock::now();
        JPEG::ApplyFaithfulStep(work, coefficients, projection, threads);
        alone = std::min(alone, Ms(start));
        CopyPixels(repaired, work);
        start = Clock::now();
        JPEG::ApplyFaithfulStep(work, coefficients, product, threads);
        step = std::min(step, Ms(start));
        sum = Checksum(work);
    }
    std::printf(
        "decode %.1f ms, projection %.1f ms (%.2f x), step %.1f ms (%.2f x), result %016llx\n",
        decode, alone, alone / decode, step, step / decode, static_cast<unsigned long long>(sum));
    return 0;
}
