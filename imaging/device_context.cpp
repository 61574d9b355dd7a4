// Pixel memory with a bitmap header, and the memory device context over it.
#include "imaging/device_context.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/huge_pages.h"
#include "imaging/image.h"
#include "imaging/image_size.h"

namespace rastra {

const unsigned char* PixelSource::DeviceRow(int y) const {
    const int row = topDown ? y : height - 1 - y;
    return bits + std::int64_t{stride} * row;
}

std::int64_t DibStride(std::int64_t width, int bitCount) {
    return (width * (bitCount / 8) + 3) / 4 * 4;
}

DibSection* DibSection::Create(const BitmapInfo& info) {
    const BitmapInfoHeader& h = info.bmiHeader;
    if (h.biSize != 40 || h.biPlanes != 1 || h.biCompression != 0)
        return nullptr;
    if (h.biBitCount != 8 && h.biBitCount != 24)
        return nullptr;
    if (h.biWidth < 1 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return nullptr;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const std::int64_t stride = DibStride(h.biWidth, h.biBitCount);
    constexpr auto limit = static_cast<std::int64_t>(kMaxPictureBytes);
    if (stride > limit || stride * height > limit)
        return nullptr;
    const std::int64_t bytes = stride * height;

    auto* section = new DibSection;
    section->m_nWidth = h.biWidth;
    section->m_nHeight = height;
    section->m_nStride = static_cast<int>(stride);
    section->m_nBitCount = h.biBitCount;
    section->m_bTopDown = h.biHeight < 0;
    if (h.biBitCount == 8) {
        section->m_nColours = h.biClrUsed == 0 || h.biClrUsed > 256 ? 256 : int(h.biClrUsed);
        std::memcpy(section->m_colours, info.bmiColors, sizeof(RGBQuad) * section->m_nColours);
    }
    // calloc: a large block comes straight from the system, whose fresh pages read as zero
    // without the 36 MB pass a value-initialised new[] makes over a 12-megapixel picture
    // before the decoder writes every byte of it anyway.
    section->m_pBits = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(bytes), 1));
    if (section->m_pBits == nullptr) {
        delete section;
        throw std::bad_alloc();
    }
    AdviseHugePages(section->m_pBits, static_cast<std::size_t>(bytes));
    PrefaultPages(section->m_pBits, static_cast<std::size_t>(bytes));
    return section;
}

DibSection::~DibSection() {
    std::free(m_pBits);
}

PixelSource DibSection::Source() const {
    PixelSource source;
    source.bits = m_pBits;
    source.width = m_nWidth;
    source.height = m_nHeight;
    source.stride = m_nStride;
    source.bitCount = m_nBitCount;
    source.topDown = m_bTopDown;
    source.colours = m_nBitCount == 8 ? m_colours : nullptr;
    source.colourCount = m_nBitCount == 8 ? m_nColours : 0;
    return source;
}

DeviceContext::~DeviceContext() = default;

int DeviceContext::SetStretchBltMode(int mode) {
    const int previous = m_nStretchMode;
    m_nStretchMode = mode;
    return previous;
}

DibSection* MemoryDC::SelectObject(DibSection* bitmap) {
    DibSection* previous = m_pSelected;
    m_pSelected = bitmap;
    return previous;
}

} // namespace rastra
