// The coefficient arrays of a decompression that reads a file's coefficients
// (jpeg_read_coefficients) kept by the engine instead of libjpeg's memory manager: each
// array whole, in one block of memory that asks for huge pages. A 12-megapixel photo's
// arrays are some 36 MB, which libjpeg's manager takes in ordinary pages: thousands of page
// faults while the entropy decoding fills them, contending with the threads that convert the
// decoded lines at the same time, and as many pages to give back after.
#pragma once

#include <cstdio>

#include <jpeglib.h>

namespace JPEG {

// Takes over the block arrays of cinfo, just created (jpeg_create_decompress) and before
// its header is read; uses cinfo.client_data. Everything else stays with libjpeg's manager.
// The arrays go with the image pool (jpeg_abort, jpeg_finish_decompress) or at the latest
// with jpeg_destroy_decompress. Memory that cannot be had is libjpeg's "insufficient
// memory" error.
void KeepBlockArraysWhole(jpeg_decompress_struct& cinfo);

// The rows of the index-th block array cinfo asked for (in the order it asked: one per
// component, in component order, for a coefficient read), or null before the arrays are
// made or when there is no such array. For a reader that hands rows on while the entropy
// decoder is still filling later ones.
JBLOCKARRAY WholeBlockRows(jpeg_decompress_struct& cinfo, int index);

} // namespace JPEG
