#include "file_fixtures.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>

namespace fixtures {

void PutLE16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<unsigned char>(value);
    bytes.at(offset + 1) = static_cast<unsigned char>(value >> 8);
}

void PutLE32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
    }
}

std::vector<Bytes> DecodeJpegRgb(const Bytes& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    std::vector<Bytes> lines;
    while (cinfo.output_scanline < cinfo.output_height) {
        Bytes line(static_cast<std::size_t>(cinfo.output_width) * 3);
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        lines.push_back(std::move(line));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return lines;
}

std::vector<Segment> JpegSegments(const Bytes& file) {
    std::vector<Segment> segments;
    std::size_t pos = 0;
    while (pos + 1 < file.size()) {
        if (file[pos] != 0xFF) {
            throw std::runtime_error("not at a marker");
        }
        const int marker = file[pos + 1];
        pos += 2;
        if (marker == 0xD8 || marker == 0xD9) {
            segments.push_back({marker, {}});
            if (marker == 0xD9) {
                break;
            }
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(file.at(pos) << 8 | file.at(pos + 1));
        segments.push_back({marker, Bytes(file.begin() + pos + 2, file.begin() + pos + length)});
        pos += length;
        if (marker == 0xDA) {
            // Entropy-coded data: 0xFF is followed by 0x00 (stuffing) or a restart marker.
            while (pos + 1 < file.size() && !(file[pos] == 0xFF && file[pos + 1] != 0x00 &&
                                              (file[pos + 1] < 0xD0 || file[pos + 1] > 0xD7))) {
                ++pos;
            }
        }
    }
    return segments;
}

std::vector<Chunk> PngChunks(const Bytes& file) {
    std::vector<Chunk> chunks;
    std::size_t pos = 8;
    while (pos + 12 <= file.size()) {
        const std::size_t length = static_cast<std::size_t>(file[pos]) << 24 | file[pos + 1] << 16 |
                                   file[pos + 2] << 8 | file[pos + 3];
        Chunk chunk;
        chunk.type.assign(file.begin() + pos + 4, file.begin() + pos + 8);
        chunk.data.assign(file.begin() + pos + 8, file.begin() + pos + 8 + length);
        chunks.push_back(std::move(chunk));
        pos += 12 + length;
    }
    return chunks;
}

namespace {

void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Only plain data here: a libpng error jumps back into this frame.
bool EncodePngRows(png_structp png, png_infop info, Bytes* out, int width, int height,
                   int colourType, int depth, png_bytepp rows, png_colorp palette, int level) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, AppendToBytes, NoFlush);
    if (level >= 0) {
        png_set_compression_level(png, level);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 depth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(png, info, palette, 1 << depth);
    }
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

Bytes EncodePng(int width, int height, int colourType, int depth, const Bytes& rows, int level) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const std::size_t rowBytes = rows.size() / static_cast<std::size_t>(height);
    std::vector<png_bytep> table(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        table[y] = const_cast<png_bytep>(rows.data() + y * rowBytes);
    }
    std::vector<png_color> palette(256);
    for (int i = 0; i < 256; ++i) {
        palette[i] =
            png_color{static_cast<png_byte>(i), static_cast<png_byte>(i), static_cast<png_byte>(i)};
    }
    Bytes out;
    const bool ok = EncodePngRows(png, info, &out, width, height, colourType, depth, table.data(),
                                  palette.data(), level);
    png_destroy_write_struct(&png, &info);
    if (!ok) {
        throw std::runtime_error("PNG fixture failed");
    }
    return out;
}

} // namespace fixtures
