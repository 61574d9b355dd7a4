// JPEG files of test pictures, encoded by libjpeg itself (not by the project's writer), with
// the few settings the tests vary: colour spaces, quality, chroma sampling, the quantisation
// tables and their slots and extra marker segments.
#pragma once

#include <array>
#include <cstdio> // jpeglib.h needs FILE and size_t declared first
#include <string>
#include <vector>

#include <jpeglib.h>

#include "testkit/file_bytes.h"

namespace testkit {

struct JpegMarker {
    int code; // JPEG_APP0 + n, JPEG_COM
    Bytes payload;
};

struct JpegRecipe {
    int width = 16;
    int height = 16;
    int components = 3;              // samples per pixel in `pixels`
    J_COLOR_SPACE input = JCS_RGB;   // layout of `pixels`
    J_COLOR_SPACE coded = JCS_YCbCr; // colour space written to the file
    int quality = 90;
    bool subsampleChroma = true; // libjpeg's sampling for the coding (2x2 luma over
                                 // chroma for YCbCr and YCCK), else all 1x1
    int lumaXSampling = 0;       // set: the first component's sampling factors across
    int lumaYSampling = 0;       // and down (1 to 4), every other component's 1
    // Set: every component's sampling factors (across, down), in place of the two above.
    std::vector<std::array<int, 2>> sampling;
    std::vector<unsigned> lumaTable;    // 64 entries, natural order: table 0 as given (a
                                        // camera's own), the others at `quality`; empty:
                                        // libjpeg's at `quality`
    bool luminanceTableInSlot1 = false; // component 0 uses table 1, slot 0 left empty
    bool progressive = false;           // libjpeg's simple progression
    bool arithmetic = false;            // arithmetic coding, not Huffman
    std::vector<JpegMarker> markers;    // written in order right after the JFIF header
    Bytes pixels;                       // width x height x components, top line first;
                                        // empty: mid grey
};

// The encoded file; empty when libjpeg refuses the recipe's settings.
Bytes EncodeJpeg(const JpegRecipe& recipe);
// Writes EncodeJpeg(recipe) to path; false when encoding or writing fails.
bool WriteJpeg(const std::string& path, const JpegRecipe& recipe);

// The recipe for the test pattern (PatternPixels) with 1 (grey), 3 (RGB, coded YCbCr) or 4
// (CMYK) components, coded as libjpeg's defaults code it.
JpegRecipe PatternJpeg(int width, int height, int components, int quality = 90);

} // namespace testkit
