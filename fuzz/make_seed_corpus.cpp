// Writes the fuzz targets' seed corpus: small valid files of every variant
// the readers handle (and a few they refuse), one folder per format.
//   make_seed_corpus OUTPUT_FOLDER   ->   OUTPUT_FOLDER/{bmp,jpeg,png}/...
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "crafted_jpeg.h"
#include "imagefiles/image_codecs.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

unsigned char Sample(int x, int y, int c) {
    return static_cast<unsigned char>(x * 37 + y * 19 + c * 91);
}

void Put(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

void PutLE(Bytes& bytes, std::size_t offset, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

Bytes Bmp(int width, int height, int bits, int colours, std::uint32_t compression) {
    const int entries = bits == 24 ? 0 : (colours != 0 ? colours : 1 << bits);
    const int rowSize = ((width * bits + 7) / 8 + 3) & ~3;
    Bytes file(54, 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLE(file, 10, 54 + 4 * entries, 4);
    PutLE(file, 14, 40, 4);
    PutLE(file, 18, static_cast<std::uint32_t>(width), 4);
    PutLE(file, 22, static_cast<std::uint32_t>(height), 4);
    PutLE(file, 26, 1, 2);
    PutLE(file, 28, static_cast<std::uint32_t>(bits), 2);
    PutLE(file, 30, compression, 4);
    PutLE(file, 46, static_cast<std::uint32_t>(colours), 4);
    for (int i = 0; i < entries; ++i) {
        file.insert(file.end(), {Sample(i, 0, 0), Sample(i, 0, 1), Sample(i, 0, 2), 0});
    }
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < rowSize; ++i) {
            file.push_back(Sample(i, y, 3));
        }
    }
    PutLE(file, 2, static_cast<std::uint32_t>(file.size()), 4);
    return file;
}

struct JpegVariant {
    int width, height, components;
    bool progressive;
    int restartRows;
    bool app1;
};

Bytes Jpeg(const JpegVariant& v) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(v.width);
    cinfo.image_height = static_cast<JDIMENSION>(v.height);
    cinfo.input_components = v.components;
    cinfo.in_color_space = v.components == 1   ? JCS_GRAYSCALE
                           : v.components == 3 ? JCS_RGB
                                               : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    if (v.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    cinfo.restart_in_rows = v.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    if (v.app1) {
        static const unsigned char exif[] = "Exif\0\0MM\0*\0\0\0\x08";
        static const unsigned char xmp[] = "http://ns.adobe.com/xap/1.0/\0<x/>";
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, xmp, sizeof xmp);
    }
    Bytes line(static_cast<std::size_t>(v.width * v.components));
    while (cinfo.next_scanline < cinfo.image_height) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            line[i] = Sample(static_cast<int>(i), static_cast<int>(cinfo.next_scanline), 0);
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes file(out, out + size);
    std::free(out);
    return file;
}

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

struct PngVariant {
    int width, height, colourType, depth, interlace;
};

// Only plain data in this frame: a libpng error jumps back here.
bool EncodePng(png_structp png, png_infop info, Bytes* out, const PngVariant* v, png_bytepp rows,
               png_colorp palette) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, Append, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(v->width), static_cast<png_uint_32>(v->height),
                 v->depth, v->colourType, v->interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (v->colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, 1 << v->depth);
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

Bytes Png(const PngVariant& v) {
    const int channels = v.colourType == 0 || v.colourType == 3 ? 1
                         : v.colourType == 4                    ? 2
                         : v.colourType == 2                    ? 3
                                                                : 4;
    const std::size_t rowBytes = static_cast<std::size_t>((v.width * channels * v.depth + 7) / 8);
    std::vector<Bytes> data(static_cast<std::size_t>(v.height), Bytes(rowBytes));
    std::vector<png_bytep> rows;
    for (int y = 0; y < v.height; ++y) {
        for (std::size_t i = 0; i < rowBytes; ++i) {
            data[y][i] = Sample(static_cast<int>(i), y, 1);
        }
        rows.push_back(data[y].data());
    }
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i) {
        palette[i] = {Sample(i, 0, 0), Sample(i, 0, 1), Sample(i, 0, 2)};
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;
    const bool ok = EncodePng(png, info, &out, &v, rows.data(), palette.data());
    png_destroy_write_struct(&png, &info);
    return ok ? out : Bytes();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seed_corpus OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* folder : {"bmp", "jpeg", "png"}) {
        fs::create_directories(root / folder);
    }

    Put(root / "bmp/rgb24_3x2", Bmp(3, 2, 24, 0, 0));
    Put(root / "bmp/pal8_4x2_two_colours", Bmp(4, 2, 8, 2, 0));
    Put(root / "bmp/pal8_5x3", Bmp(5, 3, 8, 0, 0));
    Put(root / "bmp/pal4_5x2", Bmp(5, 2, 4, 0, 0));
    Put(root / "bmp/pal1_10x2", Bmp(10, 2, 1, 0, 0));
    Put(root / "bmp/rle8_flag_4x2", Bmp(4, 2, 8, 0, 1));

    Put(root / "jpeg/rgb_app1_16x16", Jpeg({16, 16, 3, false, 0, true}));
    Put(root / "jpeg/grey_8x8", Jpeg({8, 8, 1, false, 0, false}));
    Put(root / "jpeg/progressive_24x16", Jpeg({24, 16, 3, true, 0, false}));
    Put(root / "jpeg/restarts_17x9", Jpeg({17, 9, 3, false, 1, false}));
    Put(root / "jpeg/cmyk_8x8", Jpeg({8, 8, 4, false, 0, false}));

    // Hostile files: each is refused or flagged by the readers, and a mutation of one
    // reaches the paths behind the refusal.
    const std::string baseline = crafted::Encode(24, 16, crafted::Coding::YCbCr);
    const std::string progressive = crafted::Encode(24, 16, crafted::Coding::YCbCr, true);
    Put(root / "jpeg/frame_65500_progressive", crafted::WithFrameSize(progressive, 65500, 65500));
    Put(root / "jpeg/frame_18000", crafted::WithFrameSize(baseline, 18000, 18000));
    Put(root / "jpeg/scans_600", crafted::WithScans(progressive, 600));
    Put(root / "jpeg/data_ends_early", baseline.substr(0, baseline.size() * 2 / 3));
    Put(root / "jpeg/header_ends_early", baseline.substr(0, 120));
    Put(root / "jpeg/corrupt_data", crafted::WithCorruptData(baseline));
    Put(root / "jpeg/rgb_coded", crafted::Encode(16, 16, crafted::Coding::Rgb));
    Put(root / "jpeg/ycck", crafted::Encode(16, 16, crafted::Coding::Ycck));
    Put(root / "jpeg/grey_progressive", crafted::Encode(16, 8, crafted::Coding::Grey, true));

    Put(root / "png/rgb8_7x5", Png({7, 5, 2, 8, 0}));
    Put(root / "png/grey8_4x3", Png({4, 3, 0, 8, 0}));
    Put(root / "png/rgb16_3x2", Png({3, 2, 2, 16, 0}));
    Put(root / "png/rgba8_3x3", Png({3, 3, 6, 8, 0}));
    Put(root / "png/interlaced_rgb8_9x9", Png({9, 9, 2, 8, 1}));
    Put(root / "png/palette8_4x4", Png({4, 4, 3, 8, 0}));
    Put(root / "png/grey4_5x2", Png({5, 2, 0, 4, 0}));

    // The writers' own output, as the application saves it.
    rastra::GDIImage picture;
    picture.Create(7, 5, rastra::ifRGB, rastra::st8, rastra::orBottomUp);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 21; ++x) {
            picture.m_ppRows[y][x] = Sample(x, y, 2);
        }
    }
    // A corpus made before is made again.
    const rastra::WriteTarget replace{rastra::Replace::Yes};
    const bool written =
        rastra::WriteBmp((root / "bmp/written_7x5").string(), picture, replace) &&
        rastra::WriteJpeg((root / "jpeg/written_7x5").string(), picture, 90, true,
                          rastra::ByteBuffer{'E', 'x', 'i', 'f', 0, 0}, replace) &&
        rastra::WritePng((root / "png/written_7x5").string(), picture, {}, {}, replace);
    return written ? 0 : 1;
}
