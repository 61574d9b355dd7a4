#include "picture_helpers.h"

#include "file_fixtures.h"

namespace fixtures {

void MakePicture(rastra::Image& image, int width, int height, int format, int orientation,
                 int sampleType) {
    image.Create(width, height, format, sampleType, orientation);
    const int pixelBytes = rastra::ChannelCount(format) * rastra::SampleBytes(sampleType);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = image.m_ppRows[orientation == rastra::orTopDown ? y : height - 1 - y];
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < pixelBytes; ++b) {
                row[x * pixelBytes + b] = Pattern(x, y, format == rastra::ifBGR ? 2 - b : b);
            }
        }
    }
}

const unsigned char* LineFromTop(const rastra::Image& image, int y) {
    return image.m_ppRows[image.m_nOrientation == rastra::orTopDown ? y : image.m_nHeight - 1 - y];
}

std::vector<std::vector<unsigned char>> LinesFromTop(const rastra::Image& image) {
    const std::size_t bytes = static_cast<std::size_t>(image.m_nWidth) *
                              rastra::ChannelCount(image.m_nFormat) *
                              rastra::SampleBytes(image.m_nSampleType);
    std::vector<std::vector<unsigned char>> lines;
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* row = LineFromTop(image, y);
        lines.emplace_back(row, row + bytes);
    }
    return lines;
}

} // namespace fixtures
