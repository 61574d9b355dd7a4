// The parts of a picture common to both storage kinds: the tables of formats and
// sample widths, re-creation only on a change of geometry, deep copies row by row
// (row padding is never copied), and the row-order and byte-order conversions.
#include "imaging/image.h"

#include <cstring>

#include "imaging/image_filter.h"

namespace rastra {

int ChannelCount(int format) {
    switch (format) {
    case ifGray:
        return 1;
    case ifRGB:
    case ifBGR:
        return 3;
    case ifRGBA:
        return 4;
    default:
        return -1;
    }
}

int SampleBytes(int sampleType) {
    switch (sampleType) {
    case st8:
        return 1;
    case st16:
        return 2;
    case st32a:
    case st32b:
        return 4;
    case st64:
        return 8;
    default:
        return -1;
    }
}

SmartObject::~SmartObject() = default;

Image::~Image() = default;

void Image::Create(int width, int height, int format, int sampleType, int orientation) {
    if (m_bValid && width == m_nWidth && height == m_nHeight && format == m_nFormat &&
        sampleType == m_nSampleType && orientation == m_nOrientation)
        return;
    if (m_bValid)
        Release();
    m_bValid = Allocate(width, height, format, sampleType, orientation);
}

void Image::Lock(bool, bool) const {
    ++m_nLocks;
}

void Image::Unlock() const {
    --m_nLocks;
}

int Image::PixelBytes() const {
    const int channels = ChannelCount(m_nFormat);
    const int bytes = SampleBytes(m_nSampleType);
    return channels < 0 || bytes < 0 ? -1 : channels * bytes;
}

std::int64_t Image::ContentBytes() const {
    const int pixelBytes = PixelBytes();
    return pixelBytes < 0 ? 0 : std::int64_t{m_nWidth} * pixelBytes;
}

void Image::Assign(const Image& source) {
    if (&source == this || !source.m_bValid)
        return;
    CopyFrom(source);
    m_bValid = source.m_bValid;
}

void Image::CopyFrom(const Image& source) {
    if (&source == this)
        return;
    // An invalid source has no rows to read; the copy of it is an invalid image.
    if (!source.m_bValid) {
        Release();
        m_bValid = false;
        return;
    }
    const bool sameGeometry = m_bValid && m_nWidth == source.m_nWidth &&
                              m_nHeight == source.m_nHeight && m_nFormat == source.m_nFormat &&
                              m_nSampleType == source.m_nSampleType &&
                              m_nOrientation == source.m_nOrientation;
    if (!sameGeometry) {
        Release();
        m_bValid = false;
        if (!Allocate(source.m_nWidth, source.m_nHeight, source.m_nFormat, source.m_nSampleType,
                      source.m_nOrientation))
            return;
    }
    source.Lock(true, false);
    Lock(false, true);
    const auto rowBytes = static_cast<std::size_t>(ContentBytes());
    for (int i = 0; i < m_nHeight; ++i)
        std::memcpy(m_ppRows[i], source.m_ppRows[i], rowBytes);
    m_bValid = source.m_bValid;
    Unlock();
    source.Unlock();
}

void Image::SetGeometry(int width, int height, int format, int sampleType, int orientation) {
    m_nWidth = width;
    m_nHeight = height;
    m_nFormat = format;
    m_nSampleType = sampleType;
    m_nOrientation = orientation;
    BuildRowTable();
}

void Image::ApplyFilter(ImageFilter& filter) {
    filter.Apply(*this);
}

bool Image::ChangeOrientation(int orientation) {
    if (orientation != m_nOrientation)
        SetOrientation(orientation);
    return m_nOrientation == orientation;
}

bool Image::ConvertFormat(int format) {
    if (format == m_nFormat)
        return true;
    const auto isColour = [](int f) { return f == ifRGB || f == ifBGR; };
    if (!m_bValid || !isColour(m_nFormat) || !isColour(format))
        return false;
    FilterRGB2BGR filter;
    ApplyFilter(filter);
    m_nFormat = format;
    return true;
}

} // namespace rastra
