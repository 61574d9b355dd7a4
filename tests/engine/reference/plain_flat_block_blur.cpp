#include "reference/plain_flat_block_blur.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace reference {

bool PlainBlurFlatBlocksRect(rastra::Image& picture, const JPEG::FileCoefficients& file, int radius,
                             int x0, int y0, int x1, int y1) {
    if (!picture.IsValid() || file.Components() == 0 || picture.m_nWidth != file.Width() ||
        picture.m_nHeight != file.Height() || radius < 1)
        return false;
    const int w = picture.m_nWidth, h = picture.m_nHeight;
    radius = std::min(radius, std::max(w, h));
    const JPEG::ComponentCoefficients& luma = file.Component(0);
    std::vector<char> flatBlocks;
    for (int by = 0; by < luma.HeightInBlocks; ++by)
        for (int bx = 0; bx < luma.WidthInBlocks; ++bx) {
            std::int16_t block[64];
            luma.Block(bx, by, block);
            flatBlocks.push_back(std::all_of(block + 1, block + 64, [](int v) { return v == 0; }));
        }
    auto flat = [&](int x, int y) {
        const int bx = x / (8 * luma.XGroup), by = y / (8 * luma.YGroup);
        return flatBlocks[static_cast<std::size_t>(by) * luma.WidthInBlocks + bx] != 0;
    };
    std::vector<unsigned char> copy;
    for (int y = 0; y < h; ++y)
        copy.insert(copy.end(), picture.LineFromTop(y), picture.LineFromTop(y) + 3 * w);
    for (int y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
            if (!flat(x, y))
                continue;
            long long sum[3] = {0, 0, 0}, n = 0;
            for (int v = y - radius; v <= y + radius; ++v)
                for (int u = x - radius; u <= x + radius; ++u) {
                    if (u < 0 || v < 0 || u >= w || v >= h || !flat(u, v))
                        continue;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += copy[(static_cast<std::size_t>(v) * w + u) * 3 + c];
                    ++n;
                }
            // Every other place of the window counts as the pixel itself.
            const long long window = static_cast<long long>(2 * radius + 1) * (2 * radius + 1);
            const unsigned char* own = &copy[(static_cast<std::size_t>(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c)
                picture.LineFromTop(y)[3 * x + c] = static_cast<unsigned char>(
                    (own[c] * (window - n) + sum[c] + window / 2) / window);
        }
    return true;
}

} // namespace reference
