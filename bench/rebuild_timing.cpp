// quellmark-rebuild-timing FILE.jpg [THREADS]: a JPEG file's pixels rebuilt from its
// coefficients against libjpeg's own decode of it. Prints "NAME MILLISECONDS" lines, the
// fastest of seven runs: libjpeg's pixel decode, its coefficient read (the entropy decoding
// both share), the rebuild on one thread and on THREADS (default 8) in bands; then whether
// the rebuild took the picture and gave libjpeg's bytes.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "imagefiles/jpeg_rebuild.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
void ErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void Quiet(j_common_ptr, int) {}

template <class F> double FastestMs(F&& f) {
    double best = 1e30;
    for (int run = 0; run < 7; ++run) {
        const auto start = Clock::now();
        f();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

std::vector<unsigned char> ReadAll(const char* name) {
    std::vector<unsigned char> bytes;
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr)
        return bytes;
    unsigned char buffer[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
    return bytes;
}

bool Decode(const std::vector<unsigned char>& file, std::vector<unsigned char>& pixels) {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.emit_message = Quiet;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = static_cast<std::size_t>(cinfo.output_width) * 3;
    pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        for (int k = 0; k < 16; ++k)
            rows[k] =
                pixels.data() +
                std::min<std::size_t>(cinfo.output_scanline + k, cinfo.output_height - 1) * stride;
        jpeg_read_scanlines(&cinfo, rows, 16);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

struct Read {
    jpeg_decompress_struct cinfo{};
    ErrorManager errors{};
    rastra::RebuildSource source;
    std::vector<const std::int16_t (*)[64]> rows[3];
    bool followed = false;
};

bool ReadCoefficients(const std::vector<unsigned char>& file, Read& read) {
    read.cinfo.err = jpeg_std_error(&read.errors.pub);
    read.errors.pub.error_exit = ErrorExit;
    read.errors.pub.emit_message = Quiet;
    if (setjmp(read.errors.jump))
        return false;
    jpeg_create_decompress(&read.cinfo);
    jpeg_mem_src(&read.cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&read.cinfo, TRUE);
    read.followed = rastra::RebuildLayoutOf(read.cinfo, read.source);
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&read.cinfo);
    read.followed =
        read.followed &&
        rastra::RebuildTakeBlocks(read.cinfo, arrays, 1 << 30, read.source, read.rows) &&
        rastra::RebuildWithoutSmoothing(read.cinfo);
    return true;
}

// The picture in bands of 64 lines shared by `threads` threads; false when any is refused.
bool RebuildAll(const rastra::RebuildSource& source, int threads,
                std::vector<unsigned char*>& lines) {
    const int band = 64;
    const int bands = (source.height + band - 1) / band;
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    auto work = [&] {
        for (int b = next++; b < bands; b = next++) {
            const int top = b * band, end = std::min(source.height, top + band);
            if (!rastra::RebuildLines(source, top, end, lines.data() + top))
                ok = false;
        }
    };
    std::vector<std::thread> team;
    for (int t = 1; t < threads; ++t)
        team.emplace_back(work);
    work();
    for (std::thread& t : team)
        t.join();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: quellmark-rebuild-timing FILE.jpg [THREADS]\n");
        return 2;
    }
    const std::vector<unsigned char> file = ReadAll(argv[1]);
    const int threads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    std::vector<unsigned char> expected;
    if (file.empty() || !Decode(file, expected)) {
        std::fprintf(stderr, "cannot decode %s\n", argv[1]);
        return 1;
    }
    const double decode = FastestMs([&] {
        std::vector<unsigned char> pixels;
        Decode(file, pixels);
    });
    const double coefficients = FastestMs([&] {
        Read read;
        ReadCoefficients(file, read);
        jpeg_destroy_decompress(&read.cinfo);
    });
    Read read;
    const bool readOk = ReadCoefficients(file, read);
    std::vector<unsigned char> pixels(expected.size());
    std::vector<unsigned char*> lines;
    const std::size_t stride = static_cast<std::size_t>(read.source.width) * 3;
    for (int y = 0; y < read.source.height; ++y)
        lines.push_back(pixels.data() + static_cast<std::size_t>(y) * stride);
    bool taken = readOk && read.followed;
    double one = 0, many = 0;
    if (taken) {
        taken = RebuildAll(read.source, 1, lines);
        one = FastestMs([&] { RebuildAll(read.source, 1, lines); });
        many = FastestMs([&] { RebuildAll(read.source, threads, lines); });
    }
    std::printf("libjpeg-decode %.2f\n", decode);
    std::printf("coefficient-read %.2f\n", coefficients);
    std::printf("rebuild-1 %.2f\n", one);
    std::printf("rebuild-%d %.2f\n", threads, many);
    std::printf("taken %s\n", taken ? "yes" : "no");
    std::printf("identical %s\n", taken && pixels == expected ? "yes" : "no");
    jpeg_destroy_decompress(&read.cinfo);
    return taken && pixels == expected ? 0 : 1;
}
