// Writes the golden tests' input picture: a small colour scene of integer arithmetic only
// (no libm, no floating point), so that the same program gives the same pixels everywhere,
// encoded by libjpeg at a low quality with 2x2 chroma so that its blocks show. The file it
// made is committed beside this source; the tests read that file, never a new one, since
// another libjpeg could encode the same pixels to other bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// An odd size in both directions: the last block row and column are partial, and the
// chroma planes end in half a sample.
constexpr int kWidth = 133;
constexpr int kHeight = 91;
constexpr int kQuality = 35;

unsigned char Clamp(int v) {
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Three regions the engine treats differently: a smooth sky (flat blocks, deblocked and
// smoothed), a hard-edged disc (strong edges left alone) and a patch of fine checks and
// grain (textured and detailed blocks).
void Pixel(int x, int y, std::uint32_t& noise, unsigned char rgb[3]) {
    int r = 70 + x * 90 / kWidth + y * 40 / kHeight;
    int g = 110 + x * 50 / kWidth + y * 70 / kHeight;
    int b = 200 - y * 80 / kHeight;
    const int dx = x - 44, dy = y - 42;
    if (dx * dx + dy * dy <= 26 * 26) {
        r = 215;
        g = 120 + dy;
        b = 40;
    }
    if (x >= 82 && y >= 14 && y < 76) {
        const int check = ((x / 2 + y / 2) & 1) != 0 ? 36 : -36;
        noise = noise * 1103515245u + 12345u;
        const int grain = static_cast<int>((noise >> 16) & 31) - 16;
        r = 120 + check + grain;
        g = 100 + check / 2 + grain;
        b = 80 - check / 3 + grain;
    }
    rgb[0] = Clamp(r);
    rgb[1] = Clamp(g);
    rgb[2] = Clamp(b);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-golden-jpeg OUTPUT.jpg\n");
        return 2;
    }
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            Pixel(x, y, noise, &pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3]);

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.comp_info[0].h_samp_factor = 2;
    cinfo.comp_info[0].v_samp_factor = 2;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &pixels[static_cast<std::size_t>(cinfo.next_scanline) * kWidth * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(out) == 0 ? 0 : 1;
}
