// The PNG writer's own encoder: the rows of each band filtered by the one
// strategy (Sub, Up, Average, Paeth, or libpng's line-by-line choice) that a
// trial compression of a sample of the band finds smallest (a thumbnail's band
// is tried whole), the filtered rows compressed by libdeflate in bands on
// several threads into one zlib stream (deflate_bands.h), framed into IDAT
// chunks with their CRCs. An order of magnitude faster than zlib at level 9
// for files of about the same size.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "imagefiles/byte_buffer.h"
#include "imagefiles/deflate_bands.h"
#include "imaging/image.h"

namespace rastra {

// Compression settings: 0 stores (fastest), 9 is the smallest the compressor
// makes (smaller than zlib at level 9 with libpng's adaptive filters).
inline constexpr int kPngCompressionFastest = 0;
inline constexpr int kPngCompressionDefault = 7;
inline constexpr int kPngCompressionSmallest = 9;

struct PngWriteSettings {
    int compression = kPngCompressionDefault; // clamped to 0..9
    int threads = 1;                          // threads sharing the compression
    // The share of the compression done, 0..1000, on the calling thread.
    DeflateProgressFn progress = nullptr;
    void* progressHandle = nullptr;
};

// An ancillary chunk written between IHDR and the image data.
struct PngChunk {
    std::string type; // four letters
    ByteBuffer data;
};

// True when the image has a layout a PNG file can hold: ifGray, ifRGB or
// ifRGBA at 8 or 16 bits.
bool PngCanHold(const Image& image);

// Writes the whole file (signature, IHDR, the chunks in order, IDAT, IEND) to
// the stream; 16-bit samples go big-endian. False when the image cannot be
// held, memory runs out or a write fails.
bool EncodePng(std::FILE* stream, const Image& image, const PngWriteSettings& settings,
               const std::vector<PngChunk>& chunks = {});

} // namespace rastra
