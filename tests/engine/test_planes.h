#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/jpeg_metrics.h"
#include "engine/stage_context.h"

// Hand-made padded planes and block grids for the stage tests.

namespace enginetest {

// A padded plane pair for a picture of w x h pixels, with a block grid of the picture's
// size whose classes and counts the test chooses.
struct StageFixture {
    StageFixture(int w, int h, JPEG::BlockTypeEnum type = JPEG::Flat, int count = 0);

    int W, H;
    JPEG::DJpegMetrics metrics;
    std::vector<int> steps; // progress steps reported, in order

    JPEG::StageContext Context(bool withProgress = true);
    void SetBlock(int column, int row, JPEG::BlockTypeEnum type, int count = 0);
    std::vector<unsigned char> Plane(unsigned char value) const;
    std::vector<unsigned char> Plane(const std::function<int(int x, int y)>& value) const;
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * W + x; }

    int blocksWide, blocksHigh;
    std::vector<JPEG::BlockTypeEnum> classes;
    std::vector<std::int32_t> counts;
};

// Deterministic pseudo-random bytes (independent of the engine's generator).
std::vector<unsigned char> NoiseBytes(std::size_t size, std::uint32_t seed, int lo = 0,
                                      int hi = 255);

} // namespace enginetest
