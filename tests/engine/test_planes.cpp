#include "test_planes.h"

namespace enginetest {

namespace {
void RecordStep(void* handle, int step) {
    static_cast<std::vector<int>*>(handle)->push_back(step);
}
} // namespace

StageFixture::StageFixture(int w, int h, JPEG::BlockTypeEnum type, int count)
    : W(w + 16), H(h + 16), blocksWide((w + 7) / 8), blocksHigh((h + 7) / 8),
      classes(static_cast<std::size_t>(blocksWide) * blocksHigh, type),
      counts(classes.size(), count) {
    metrics.SetGrid(blocksWide, blocksHigh, classes, counts);
}

JPEG::StageContext StageFixture::Context(bool withProgress) {
    JPEG::StageContext context;
    context.PaddedWidth = W;
    context.PaddedHeight = H;
    context.Metrics = &metrics;
    if (withProgress) {
        context.Callback = RecordStep;
        context.Handle = &steps;
    }
    return context;
}

void StageFixture::SetBlock(int column, int row, JPEG::BlockTypeEnum type, int count) {
    const std::size_t i = static_cast<std::size_t>(row) * blocksWide + column;
    classes[i] = type;
    counts[i] = count;
    metrics.SetGrid(blocksWide, blocksHigh, classes, counts);
}

std::vector<unsigned char> StageFixture::Plane(unsigned char value) const {
    return std::vector<unsigned char>(static_cast<std::size_t>(W) * H, value);
}

std::vector<unsigned char> StageFixture::Plane(const std::function<int(int, int)>& value) const {
    std::vector<unsigned char> plane(static_cast<std::size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            plane[Index(x, y)] = static_cast<unsigned char>(value(x, y));
    return plane;
}

std::vector<unsigned char> NoiseBytes(std::size_t size, std::uint32_t seed, int lo, int hi) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (auto& b : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<unsigned char>(
            lo + static_cast<int>(state % static_cast<std::uint32_t>(hi - lo + 1)));
    }
    return bytes;
}

} // namespace enginetest
