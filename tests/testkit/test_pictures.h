// Test pictures built in code: a deterministic pattern in which neighbouring pixels and
// channels differ, and a small photographic scene whose JPEG shows its blocks.
#pragma once

#include "imaging/image.h"
#include "testkit/file_bytes.h"

namespace testkit {

// Sample c of pixel (x, y), top line y = 0.
unsigned char Pattern(int x, int y, int c);

// The pattern as width x height x components bytes, top line first.
Bytes PatternPixels(int width, int height, int components);

// Creates the picture and fills byte b of each pixel with Pattern(x, y, b), y counted from
// the top; for ifBGR byte b gets Pattern(x, y, 2 - b), so an ifBGR and an ifRGB picture
// made here show the same colours.
void MakePatternPicture(rastra::Image& image, int width, int height, int format, int orientation,
                        int sampleType = rastra::st8);

// Gradients, a disc with hard edges and fine texture as R, G, B bytes, top line first: at
// a low JPEG quality its blocks show, so a repair has work to do everywhere.
Bytes ScenePixels(int width, int height);
// The scene in an ifRGB top-down picture.
void MakeScene(rastra::Image& image, int width, int height);

} // namespace testkit
