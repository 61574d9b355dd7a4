// A picture in one packed heap block: the scratch kind, used where no device
// context is needed (for instance the temporary of a filter).
#include <algorithm>

#include "imaging/image.h"
#include "imaging/image_size.h"

namespace rastra {

SimpleImage::SimpleImage() {
    Reset();
    Create(1, 1, ifRGB, st8, orBottomUp);
}

SimpleImage::~SimpleImage() {
    SimpleImage::Release();
}

int SimpleImage::MemorySize() const {
    return SaturateToInt(std::int64_t{DataSize()} + static_cast<std::int64_t>(sizeof(*this)));
}

int SimpleImage::RowBytes() const {
    return SaturateToInt(ContentBytes());
}

DrawSurface* SimpleImage::CreateSurface() {
    return nullptr;
}

int SimpleImage::DataSize() const {
    if (m_pData == nullptr)
        return 0;
    return SaturateToInt(ContentBytes() * m_nHeight);
}

bool SimpleImage::Allocate(int width, int height, int format, int sampleType, int orientation) {
    if (width < 1 || height < 1 || ChannelCount(format) < 0 || SampleBytes(sampleType) < 0)
        return false;
    const std::int64_t rowBytes =
        std::int64_t{width} * ChannelCount(format) * SampleBytes(sampleType);
    if (!FitsPictureLimit(rowBytes, height))
        return false;
    const std::int64_t dataBytes = rowBytes * height;
    // Storage still held (Allocate called on a valid image) is replaced, not leaked;
    // the image counts as invalid until the new storage and row table exist.
    Release();
    m_bValid = false;
    m_pData = new unsigned char[static_cast<std::size_t>(dataBytes)]();
    SetGeometry(width, height, format, sampleType, orientation);
    return true;
}

void SimpleImage::Release() {
    delete[] m_pData;
    m_pData = nullptr;
    delete[] m_ppRows;
    m_ppRows = nullptr;
}

void SimpleImage::BuildRowTable() {
    auto* rows = new unsigned char*[static_cast<std::size_t>(m_nHeight)];
    const std::int64_t rowBytes = ContentBytes();
    for (int i = 0; i < m_nHeight; ++i)
        rows[i] = m_pData + rowBytes * i;
    delete[] m_ppRows;
    m_ppRows = rows;
}

void SimpleImage::SetOrientation(int orientation) {
    if (orientation == m_nOrientation || (orientation != orTopDown && orientation != orBottomUp))
        return;
    if (!m_bValid || m_ppRows == nullptr)
        return;
    const std::int64_t rowBytes = ContentBytes();
    for (int i = 0; i < m_nHeight / 2; ++i)
        std::swap_ranges(m_ppRows[i], m_ppRows[i] + rowBytes, m_ppRows[m_nHeight - 1 - i]);
    m_nOrientation = orientation;
}

void SimpleImage::Reset() {
    m_pData = nullptr;
}

} // namespace rastra
