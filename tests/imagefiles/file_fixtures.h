// Fixtures for the image-file tests, built in code: the test kit's temporary folders,
// file bytes, test pattern and JPEG encoder under the names these tests use, PNG files
// encoded with libpng, and walkers over JPEG segments and PNG chunks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/file_bytes.h"
#include "testkit/jpeg_encoding.h"
#include "testkit/temp_folder.h"
#include "testkit/test_pictures.h"

namespace fixtures {

using testkit::Bytes;
using testkit::Pattern;
using testkit::ReadFile;
using testkit::TempFolder;
using testkit::WriteFile;
using Marker = testkit::JpegMarker;

void PutLE16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void PutLE32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// Baseline JPEG of the pattern. components 1 (grey), 3 (RGB) or 4 (CMYK);
// markers are written right after the JFIF header.
inline Bytes EncodeJpeg(int width, int height, int components,
                        const std::vector<Marker>& markers = {}, int quality = 90) {
    testkit::JpegRecipe recipe = testkit::PatternJpeg(width, height, components, quality);
    recipe.markers = markers;
    return testkit::EncodeJpeg(recipe);
}

// libjpeg's own decoding to RGB, lines top first.
std::vector<Bytes> DecodeJpegRgb(const Bytes& file);

// Segments from SOI to EOI; the scan data after SOS is skipped.
struct Segment {
    int marker;
    Bytes payload;
};
std::vector<Segment> JpegSegments(const Bytes& file);

struct Chunk {
    std::string type;
    Bytes data;
};
std::vector<Chunk> PngChunks(const Bytes& file);

// PNG of raw rows (top line first, big-endian 16-bit samples as libpng
// takes them). A palette file gets a grey ramp palette. level: zlib's
// compression level, or -1 for libpng's default; filters stay libpng's.
Bytes EncodePng(int width, int height, int colourType, int depth, const Bytes& rows,
                int level = -1);

} // namespace fixtures
