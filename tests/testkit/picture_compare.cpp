#include "testkit/picture_compare.h"

#include <cstring>

namespace testkit {

std::vector<Bytes> LinesFromTop(const rastra::Image& image) {
    const auto bytes = static_cast<std::size_t>(image.ContentBytes());
    std::vector<Bytes> lines;
    for (int y = 0; y < image.m_nHeight; ++y) {
        const unsigned char* row = image.LineFromTop(y);
        lines.emplace_back(row, row + bytes);
    }
    return lines;
}

Bytes PictureRgb(const rastra::Image& image) {
    Bytes rgb;
    const bool bgr = image.m_nFormat == rastra::ifBGR;
    for (int k = 0; k < image.m_nHeight; ++k) {
        const unsigned char* p = image.LineFromTop(k);
        for (int x = 0; x < image.m_nWidth; ++x, p += 3) {
            rgb.push_back(bgr ? p[2] : p[0]);
            rgb.push_back(p[1]);
            rgb.push_back(bgr ? p[0] : p[2]);
        }
    }
    return rgb;
}

bool SamePixels(const rastra::Image& a, const rastra::Image& b) {
    if (a.m_nWidth != b.m_nWidth || a.m_nHeight != b.m_nHeight || a.m_nFormat != b.m_nFormat ||
        a.m_nSampleType != b.m_nSampleType || a.m_nOrientation != b.m_nOrientation)
        return false;
    const auto bytes = static_cast<std::size_t>(a.ContentBytes());
    for (int y = 0; y < a.m_nHeight; ++y) {
        if (std::memcmp(a.LineFromTop(y), b.LineFromTop(y), bytes) != 0)
            return false;
    }
    return true;
}

} // namespace testkit
