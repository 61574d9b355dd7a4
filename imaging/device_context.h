// The device-context seam: a pixel memory with a bitmap header (DibSection), a
// description of source pixels for drawing (PixelSource), the abstract drawing
// target (DeviceContext) and the memory device context that draws into a selected
// DibSection (MemoryDC). A window canvas implements DeviceContext over its own
// surface.
#pragma once

#include <cstdint>

namespace rastra {

// Raster operation: copy the source. The only one drawn; others draw nothing.
inline constexpr std::uint32_t SRCCOPY = 0x00CC0020;
// Stretch modes; every stretch here drops or repeats whole pixels regardless.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int COLORONCOLOR = 3;

// A colour table entry.
struct RGBQuad {
    std::uint8_t rgbBlue;
    std::uint8_t rgbGreen;
    std::uint8_t rgbRed;
    std::uint8_t rgbReserved;
};

// Header of a device-independent pixel memory: biHeight < 0 means row 0 in memory
// is the top line, biHeight > 0 that it is the bottom line.
struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};

struct BitmapInfo {
    BitmapInfoHeader bmiHeader;
    RGBQuad bmiColors[256];
};

// Read-only view of pixels to be drawn. Device row y (0 = top line) is memory
// row y when topDown, else memory row height - 1 - y. 24-bit pixels are B, G, R;
// 8-bit pixels index `colours` (colourCount entries).
struct PixelSource {
    const unsigned char* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bitCount = 0;
    bool topDown = true;
    const RGBQuad* colours = nullptr;
    int colourCount = 0;

    bool Empty() const { return bits == nullptr || width < 1 || height < 1; }
    // Start of device row y (0 = top line), y in 0..height-1.
    const unsigned char* DeviceRow(int y) const;
};

// Stride of a row of `width` pixels at `bitCount` bits (8 or 24): 4-byte aligned.
std::int64_t DibStride(std::int64_t width, int bitCount);

// Pixel memory described by a bitmap header, with its copy of the colour table.
class DibSection {
public:
    // Null when the header is not an uncompressed 8- or 24-bit one of positive
    // size, or the memory would exceed kMaxPictureBytes. Throws std::bad_alloc
    // when the heap is exhausted. Pixel contents start zeroed.
    static DibSection* Create(const BitmapInfo& info);
    ~DibSection();
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    unsigned char* Bits() const { return m_pBits; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Stride() const { return m_nStride; }
    int BitCount() const { return m_nBitCount; }
    bool TopDown() const { return m_bTopDown; }
    PixelSource Source() const;

private:
    DibSection() = default;

    unsigned char* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nStride = 0;
    int m_nBitCount = 0;
    bool m_bTopDown = true;
    RGBQuad m_colours[256]{};
    int m_nColours = 0;
};

// A drawing target.
class DeviceContext {
public:
    virtual ~DeviceContext();

    // Returns the previous mode.
    int SetStretchBltMode(int mode);
    int StretchBltMode() const { return m_nStretchMode; }

    // Nearest-neighbour stretch of the source rectangle (device coordinates of
    // the source, y down) onto the destination rectangle, clipped to both; the
    // pixel mapping and negative sizes are those of imaging/stretch_blt.h.
    // Returns nonzero when the operation was carried out, 0 otherwise.
    virtual int StretchBlt(int xDst, int yDst, int wDst, int hDst, const PixelSource& src, int xSrc,
                           int ySrc, int wSrc, int hSrc, std::uint32_t rop) = 0;

private:
    int m_nStretchMode = BLACKONWHITE;
};

// The device context of a GDIImage: draws into whichever DibSection is selected.
// Device y runs downwards from the picture's top line in either row order.
class MemoryDC : public DeviceContext {
public:
    // Selects `bitmap` (not owned) and returns the one selected before.
    DibSection* SelectObject(DibSection* bitmap);
    DibSection* Selected() const { return m_pSelected; }

    int StretchBlt(int xDst, int yDst, int wDst, int hDst, const PixelSource& src, int xSrc,
                   int ySrc, int wSrc, int hSrc, std::uint32_t rop) override;

    // Sets one pixel (device coordinates) to a COLORREF-like value (red in bits
    // 0-7, green 8-15, blue 16-23); 8-bit memory takes the nearest table entry.
    // Pixels outside the selected memory are left alone.
    void SetPixel(int x, int y, std::uint32_t colour);

private:
    DibSection* m_pSelected = nullptr;
};

} // namespace rastra
