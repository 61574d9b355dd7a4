// quellmark-png-reference FILE.png: the size of the file libpng makes of the same pixels at
// zlib's level 9 with its default (adaptive) filters, the yardstick of the PNG writer.
#include <cstdio>
#include <vector>

#include <png.h>

#include "imagefiles/image_loader.h"
#include "imaging/image.h"

namespace {

void Count(png_structp png, png_bytep, png_size_t size) {
    *static_cast<std::size_t*>(png_get_io_ptr(png)) += size;
}
void NoFlush(png_structp) {}

// Only plain data here: a libpng error jumps back into this frame.
bool Encode(png_structp png, png_infop info, std::size_t* bytes, const rastra::Image& picture,
            png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, bytes, Count, NoFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.m_nWidth),
                 static_cast<png_uint_32>(picture.m_nHeight), 8,
                 picture.m_nFormat == rastra::ifGray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quellmark-png-reference FILE.png\n");
        return 2;
    }
    rastra::SimpleImageLoader loader;
    rastra::SimpleImage picture;
    if (!loader.Load(argv[1], picture, rastra::ffPNG, false) ||
        picture.m_nSampleType != rastra::st8 ||
        (picture.m_nFormat != rastra::ifRGB && picture.m_nFormat != rastra::ifGray)) {
        std::fprintf(stderr, "quellmark-png-reference: %s: not an 8-bit grey or RGB PNG file\n",
                     argv[1]);
        return 1;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.m_nHeight));
    for (int k = 0; k < picture.m_nHeight; ++k)
        rows[static_cast<std::size_t>(k)] = picture.LineFromTop(k);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::size_t bytes = 0;
    const bool ok = Encode(png, info, &bytes, picture, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok)
        return 1;
    std::printf("%zu\n", bytes);
    return 0;
}
