// Small pictures built in code for the imaging tests.
#pragma once

#include <string>
#include <vector>

#include "imaging/image.h"

namespace imaging_test {

// Content byte b of row-table row y gets (seed + 31 y + 7 b) & 0xFF, so every row
// and every byte position differs.
void FillPattern(rastra::Image& image, int seed = 0);

// The content bytes (no padding) of every row-table row, top of the table first.
std::vector<std::vector<unsigned char>> Rows(const rastra::Image& image);

// Pixel (x, y) of a 3-byte picture, y counted in the row table.
std::vector<unsigned char> Pixel3(const rastra::Image& image, int x, int y);

// Every pixel of a 3-byte picture as '#' when it equals `bytes` and '.' otherwise,
// one string per line from the top; for comparing with drawn shapes.
std::vector<std::string> Mask(const rastra::Image& image, std::vector<unsigned char> bytes);

} // namespace imaging_test
