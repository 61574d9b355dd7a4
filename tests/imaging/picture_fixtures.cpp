#include "picture_fixtures.h"

#include <cstring>

namespace imaging_test {

void FillPattern(rastra::Image& image, int seed) {
    const auto rowBytes = static_cast<int>(image.ContentBytes());
    for (int y = 0; y < image.m_nHeight; ++y)
        for (int b = 0; b < rowBytes; ++b)
            image.m_ppRows[y][b] = static_cast<unsigned char>((seed + 31 * y + 7 * b) & 0xFF);
}

std::vector<std::vector<unsigned char>> Rows(const rastra::Image& image) {
    std::vector<std::vector<unsigned char>> rows;
    const auto rowBytes = static_cast<std::size_t>(image.ContentBytes());
    for (int y = 0; y < image.m_nHeight; ++y)
        rows.emplace_back(image.m_ppRows[y], image.m_ppRows[y] + rowBytes);
    return rows;
}

std::vector<unsigned char> Pixel3(const rastra::Image& image, int x, int y) {
    const unsigned char* p = image.m_ppRows[y] + 3 * x;
    return {p[0], p[1], p[2]};
}

std::vector<std::string> Mask(const rastra::Image& image, std::vector<unsigned char> bytes) {
    std::vector<std::string> lines;
    for (int line = 0; line < image.m_nHeight; ++line) {
        const int y =
            image.m_nOrientation == rastra::orBottomUp ? image.m_nHeight - 1 - line : line;
        std::string text;
        for (int x = 0; x < image.m_nWidth; ++x)
            text += Pixel3(image, x, y) == bytes ? '#' : '.';
        lines.push_back(text);
    }
    return lines;
}

} // namespace imaging_test
