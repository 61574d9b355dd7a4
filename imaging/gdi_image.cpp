// A picture in device-independent pixel memory selected into its own memory
// device context. The memory's row order follows the sign of biHeight, so row 0
// of the row table is always the first row in memory and the device context shows
// the picture upright in both orientations.
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "imaging/draw_surface.h"
#include "imaging/image.h"
#include "imaging/image_size.h"

namespace rastra {

GDIImage::GDIImage() {
    Reset();
    Create(1, 1, ifRGB, st8, orBottomUp);
}

GDIImage::~GDIImage() {
    GDIImage::Release();
}

void GDIImage::Reset() {
    m_pBits = nullptr;
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_nStride = 0;
    m_pPalette = m_bmi.bmiColors;
    BitmapInfoHeader& h = m_bmi.bmiHeader;
    h.biSize = 40;
    h.biPlanes = 1;
    h.biCompression = 0;
    h.biSizeImage = 0;
    h.biXPelsPerMeter = 0;
    h.biYPelsPerMeter = 0;
    h.biClrImportant = 0;
}

int GDIImage::MemorySize() const {
    const std::int64_t perRow = std::int64_t{m_nStride} + static_cast<std::int64_t>(sizeof(void*));
    return SaturateToInt(perRow * m_nHeight + static_cast<std::int64_t>(sizeof(*this)));
}

int GDIImage::RowBytes() const {
    return m_nStride;
}

DrawSurface* GDIImage::CreateSurface() {
    return new GDISurface(this);
}

bool GDIImage::Allocate(int width, int height, int format, int sampleType, int orientation) {
    // The header is prepared in a copy and every check is made before anything is
    // released, so a refused request leaves a held picture as it was.
    if (width < 1 || height < 1)
        return false;
    BitmapInfo info = m_bmi;
    BitmapInfoHeader& h = info.bmiHeader;
    if (format == ifGray) {
        h.biBitCount = 8;
        h.biClrUsed = 256;
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<std::uint8_t>(i);
            info.bmiColors[i] = RGBQuad{level, level, level, 0};
        }
    } else if (format == ifRGB || format == ifBGR) {
        h.biBitCount = 24;
        h.biClrUsed = 0;
    } else {
        return false;
    }
    h.biWidth = width;
    if (orientation == orTopDown)
        h.biHeight = -height;
    else if (orientation == orBottomUp)
        h.biHeight = height;
    else
        return false;
    if (sampleType != st8)
        return false;
    if (!FitsPictureLimit(DibStride(width, h.biBitCount), height))
        return false;

    Release();
    m_bValid = false;
    m_bmi = info;
    auto dc = std::make_unique<MemoryDC>();
    std::unique_ptr<DibSection> bitmap(DibSection::Create(m_bmi));
    if (!bitmap)
        return false;
    m_hDC = dc.release();
    m_hBitmap = bitmap.release();
    m_pBits = m_hBitmap->Bits();
    m_hOldBitmap = m_hDC->SelectObject(m_hBitmap);
    SetGeometry(width, height, format, sampleType, orientation);
    return true;
}

void GDIImage::Release() {
    if (m_hDC != nullptr)
        m_hDC->SelectObject(m_hOldBitmap);
    delete m_hBitmap;
    delete m_hDC;
    m_hDC = nullptr;
    m_hBitmap = nullptr;
    m_hOldBitmap = nullptr;
    m_pBits = nullptr;
    delete[] m_ppRows;
    m_ppRows = nullptr;
}

void GDIImage::BuildRowTable() {
    auto* rows = new unsigned char*[static_cast<std::size_t>(m_nHeight)];
    m_nStride = static_cast<std::int32_t>(DibStride(m_nWidth, m_bmi.bmiHeader.biBitCount));
    for (int i = 0; i < m_nHeight; ++i)
        rows[i] = m_pBits + std::int64_t{m_nStride} * i;
    delete[] m_ppRows;
    m_ppRows = rows;
}

void GDIImage::SetOrientation(int orientation) {
    if (orientation == m_nOrientation || (orientation != orTopDown && orientation != orBottomUp))
        return;
    if (!m_bValid || m_hBitmap == nullptr || m_hDC == nullptr)
        return;
    BitmapInfo info = m_bmi;
    info.bmiHeader.biHeight = orientation == orTopDown ? -m_nHeight : m_nHeight;
    DibSection* fresh = DibSection::Create(info);
    if (fresh == nullptr)
        return;

    // Reversing the stored rows keeps every line at the same device row, because
    // the new memory's row order is the reverse of the old one.
    const int rowBytes = RowBytes();
    unsigned char* out = fresh->Bits();
    for (int i = m_nHeight - 1; i >= 0; --i, out += rowBytes)
        std::memcpy(out, m_ppRows[i], static_cast<std::size_t>(rowBytes));

    m_bmi = info;
    m_hDC->SelectObject(m_hOldBitmap);
    delete m_hBitmap;
    m_hBitmap = fresh;
    m_pBits = fresh->Bits();
    BuildRowTable();
    m_hOldBitmap = m_hDC->SelectObject(m_hBitmap);
    m_nOrientation = orientation;
}

bool GDIImage::ScaleTo(double factor, GDIImage& target) {
    if (!m_bValid)
        return false;
    if (&target == this) {
        // Drawing needs the old pixels while the target is re-created.
        GDIImage scaled;
        if (!ScaleTo(factor, scaled))
            return false;
        Assign(scaled);
        return m_bValid;
    }
    // Truncation toward zero, at least 1; a non-finite or huge product is clamped
    // so the conversion is defined, and the size limit then refuses it.
    const auto scaled = [factor](int size) {
        const double value = size * factor;
        if (!(value >= 1.0))
            return 1;
        if (value >= static_cast<double>(INT_MAX))
            return INT_MAX;
        return static_cast<int>(value);
    };
    const int newWidth = scaled(m_nWidth);
    const int newHeight = scaled(m_nHeight);
    target.Create(newWidth, newHeight, m_nFormat, m_nSampleType, m_nOrientation);
    if (!target.IsValid())
        return false;
    DrawWhole(target.m_hDC, 0, 0, newWidth, newHeight, SRCCOPY);
    return true;
}

PixelSource GDIImage::Pixels() const {
    if (!m_bValid || m_hBitmap == nullptr)
        return PixelSource{};
    return m_hBitmap->Source();
}

int GDIImage::StretchDraw(DeviceContext* target, int xDst, int yDst, int wDst, int hDst, int xSrc,
                          int ySrc, int wSrc, int hSrc, std::uint32_t rop) {
    if (!m_bValid || m_hBitmap == nullptr || m_hDC == nullptr || target == nullptr)
        return 0;
    target->SetStretchBltMode(COLORONCOLOR);
    return target->StretchBlt(xDst, yDst, wDst, hDst, Pixels(), xSrc, ySrc, wSrc, hSrc, rop);
}

int GDIImage::DrawWhole(DeviceContext* target, int x, int y, int w, int h, std::uint32_t rop) {
    return StretchDraw(target, x, y, w, h, 0, 0, m_nWidth, m_nHeight, rop);
}

int GDIImage::DrawRegion(DeviceContext* target, int xDst, int yDst, int left, int top, int right,
                         int bottom, int wDst, int hDst, std::uint32_t rop) {
    if (!m_bValid)
        return 0;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    // Edges are exclusive, so the limit is the size itself: with the whole picture
    // in view the last column and row are drawn too.
    if (right > m_nWidth)
        right = m_nWidth;
    if (bottom > m_nHeight)
        bottom = m_nHeight;
    return StretchDraw(target, xDst, yDst, wDst, hDst, left, top, right - left, bottom - top, rop);
}

} // namespace rastra
