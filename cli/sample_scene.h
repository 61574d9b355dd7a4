// A synthetic photo-like scene drawn in code, so that tools, tests and benchmarks can make
// JPEG files of any size with the features the repair is about: smooth gradients (sky),
// textured areas (field, hills), straight high-contrast edges (house, fence), fine lines
// (wires) and small text, in saturated colours. The same size always gives the same bytes.
#pragma once

#include <vector>

namespace sample {

// width x height pixels of R, G, B bytes, top line first, rows packed (3 x width bytes).
// Sizes below 1 give an empty vector.
std::vector<unsigned char> DrawSampleScene(int width, int height);

} // namespace sample
