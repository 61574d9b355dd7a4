// The pixels of a JPEG file rebuilt from its quantised DCT coefficients, byte for byte
// as libjpeg-turbo's jpeg_read_scanlines gives them with out_color_space = JCS_RGB and
// every other option at its default (accurate integer IDCT, fancy upsampling, no scaling),
// so that a reader that already holds the coefficients needs no second decode, and can
// rebuild bands of lines on several threads at once.
//
// Some blocks are rebuilt only by libjpeg itself: those outside the range where its C and
// SIMD transforms agree (see rebuild_idct.h), which no ordinary photo holds. A rebuild that
// meets one says so, and the caller decodes with libjpeg instead.
#pragma once

#include <cstdint>
#include <vector>

struct jpeg_decompress_struct;
struct jvirt_barray_control;

namespace rastra {

struct RebuildComponent {
    int across = 1; // sampling factors
    int down = 1;
    int widthInBlocks = 0;
    int heightInBlocks = 0;
    int sampledWidth = 0; // ceil(picture width x across / largest across factor)
    int sampledHeight = 0;
    std::uint16_t quantisation[64] = {}; // natural order
    // heightInBlocks rows of at least widthInBlocks blocks, coefficients in natural order.
    const std::int16_t (*const* rows)[64] = nullptr;
};

struct RebuildSource {
    int width = 0;
    int height = 0;
    int components = 0; // 1 (grey) or 3 (Y, Cb, Cr)
    RebuildComponent component[3];
};

// Whether the layout is consistent and one libjpeg decodes with the methods followed here:
// grey or YCbCr, sampling factors 1 to 4 that divide the largest ones, sizes and block
// counts as a decoder derives them. Rows are not looked at.
bool RebuildFollows(const RebuildSource& source);

// Writes the lines top .. end - 1 (counted from the top) to lines[0] .. lines[end - top - 1],
// 3 x width bytes each. Reads only the block rows those lines need: their own and those of
// one sample row above and below. Safe on several threads at once for the same source.
// false when the layout is not followed, the range is not within the picture, or a block
// the lines need is outside the transform's range (the lines are then left in any state).
bool RebuildLines(const RebuildSource& source, int top, int end, unsigned char* const* lines);

// The lines, from the top, that the first mcuRows rows of MCUs (each 8 x the largest down
// factor lines of the picture) suffice for.
int RebuildLinesReady(const RebuildSource& source, int mcuRows);

// The source as a decompressor holds it, the block rows in `rows` (which must outlive the
// source's use). layout: after jpeg_read_header; false for a file not followed (not 8-bit
// grey or YCbCr, sampling libjpeg would not upsample this way).
bool RebuildLayoutOf(const jpeg_decompress_struct& cinfo, RebuildSource& source);
// Once the coefficients of the first mcuRows rows of MCUs are read: the quantisation tables
// the components' scans latched, and the block rows of those MCU rows of every component
// from the coefficient arrays, which must be whole in memory (libjpeg's errors leave
// through its error exit). false when a table is missing.
bool RebuildTakeBlocks(jpeg_decompress_struct& cinfo, jvirt_barray_control** arrays, int mcuRows,
                       RebuildSource& source, std::vector<const std::int16_t (*)[64]> (&rows)[3]);
// After the whole file is read: false when libjpeg's decode of it would smooth blocks
// (a progressive file whose first coefficients are not all known to the last bit).
bool RebuildWithoutSmoothing(const jpeg_decompress_struct& cinfo);

} // namespace rastra
