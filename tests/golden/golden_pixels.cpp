// golden-pixels IN OUT: decodes a picture file through the project's loader and writes its
// pixels as a binary PPM (PGM for grey), lines from the top, R, G, B. The golden tests hash
// this instead of a PNG or JPEG file, whose bytes change with the compressor while the
// pixels stay what the repair made.
#include <cstdio>
#include <string>

#include "imagefiles/image_loader.h"
#include "imaging/image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: golden-pixels INPUT OUTPUT.ppm\n");
        return 2;
    }
    rastra::SimpleImageLoader loader;
    rastra::SimpleImage picture;
    const std::string input = argv[1];
    if (!loader.Load(input, picture, loader.FormatFromName(input), false) || !picture.IsValid() ||
        picture.m_nSampleType != rastra::st8) {
        std::fprintf(stderr, "golden-pixels: %s: cannot be read\n", argv[1]);
        return 1;
    }
    const int format = picture.m_nFormat;
    const bool grey = format == rastra::ifGray;
    if (!grey && format != rastra::ifRGB && format != rastra::ifBGR) {
        std::fprintf(stderr, "golden-pixels: %s: not 8-bit grey or colour\n", argv[1]);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out, "%s\n%d %d\n255\n", grey ? "P5" : "P6", picture.m_nWidth, picture.m_nHeight);
    const int channels = grey ? 1 : 3;
    std::string line(static_cast<std::size_t>(picture.m_nWidth) * channels, '\0');
    for (int y = 0; y < picture.m_nHeight; ++y) {
        const unsigned char* row = picture.LineFromTop(y);
        for (int x = 0; x < picture.m_nWidth; ++x) {
            for (int c = 0; c < channels; ++c) {
                const int from = format == rastra::ifBGR ? 2 - c : c;
                line[static_cast<std::size_t>(x) * channels + c] =
                    static_cast<char>(row[x * channels + from]);
            }
        }
        std::fwrite(line.data(), 1, line.size(), out);
    }
    const bool written = std::ferror(out) == 0;
    return std::fclose(out) == 0 && written ? 0 : 1;
}
