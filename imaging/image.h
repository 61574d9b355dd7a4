// Pictures of the rastra imaging library: a rectangle of pixels reached through a
// table of row addresses, tagged with a channel layout, a sample width and a row
// order. SimpleImage keeps its pixels in one packed heap block (scratch use);
// GDIImage keeps 4-byte-aligned rows in a pixel memory of its own that its memory
// device context can stretch onto any other DeviceContext.
#pragma once

#include <cstdint>

#include "imaging/device_context.h"

namespace rastra {

class DrawSurface;
class ImageFilter;

// Channel layout; the name gives the byte order inside one pixel.
enum ImageFormat : int { ifGray = 0, ifRGB = 1, ifRGBA = 2, ifBGR = 3 };
// Width of one channel sample.
enum SampleType : int { st8 = 0, st16 = 1, st32a = 2, st32b = 3, st64 = 4 };
// Order of stored rows: which line of the picture row 0 of the row table holds.
enum Orientation : int { orTopDown = 0, orBottomUp = 1 };

// No picture's pixel memory may exceed this; allocation refuses larger ones
// cleanly, and readers can test a header against it before decoding.
inline constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 30;

// 1, 3 or 4 channels for the known formats, -1 for any other code.
int ChannelCount(int format);
// 1, 2, 4, 4 or 8 bytes for the known sample types, -1 for any other code.
int SampleBytes(int sampleType);

// Base of the library's polymorphic objects. The count is never changed by the
// library: whoever creates an object with new deletes it.
class SmartObject {
public:
    SmartObject() = default;
    SmartObject(const SmartObject&) = delete;
    SmartObject& operator=(const SmartObject&) = delete;
    virtual ~SmartObject();

    std::int32_t m_nRefs = 0;
};

class Image : public SmartObject {
public:
    Image() = default;
    ~Image() override;

    virtual void Create(int width, int height, int format, int sampleType, int orientation);
    virtual int MemorySize() const = 0;
    virtual int RowBytes() const = 0;
    virtual void Lock(bool forReading, bool forWriting) const;
    virtual void Unlock() const;
    virtual DrawSurface* CreateSurface() = 0;
    virtual bool Allocate(int width, int height, int format, int sampleType, int orientation) = 0;
    virtual void Release() = 0;
    virtual void BuildRowTable() = 0;
    virtual void SetOrientation(int orientation) = 0;

    bool IsValid() const { return m_bValid; }
    void Assign(const Image& source);
    void CopyFrom(const Image& source);
    void SetGeometry(int width, int height, int format, int sampleType, int orientation);
    void ApplyFilter(ImageFilter& filter);
    bool ChangeOrientation(int orientation);
    bool ConvertFormat(int format);

    // Channels x sample bytes of the current format (negative for unknown codes).
    int PixelBytes() const;
    // Bytes of picture content in one row: m_nWidth x PixelBytes(), in 64 bits.
    std::int64_t ContentBytes() const;
    // The stored row holding line k counted from the top, in either row order.
    unsigned char* LineFromTop(int k) const {
        return m_ppRows[m_nOrientation == orBottomUp ? m_nHeight - 1 - k : k];
    }

    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    bool m_bValid = false;
    std::int32_t m_nFormat = ifRGB;
    std::int32_t m_nSampleType = st8;
    std::int32_t m_nOrientation = orBottomUp;
    unsigned char** m_ppRows = nullptr;
    // Bookkeeping only, nothing waits on it; mutable so a const source can be locked.
    mutable std::int32_t m_nLocks = 0;
};

// Pixels in one heap block, rows packed without padding.
class SimpleImage : public Image {
public:
    SimpleImage();
    ~SimpleImage() override;

    int MemorySize() const override;
    int RowBytes() const override;
    DrawSurface* CreateSurface() override;
    bool Allocate(int width, int height, int format, int sampleType, int orientation) override;
    void Release() override;
    void BuildRowTable() override;
    void SetOrientation(int orientation) override;
    virtual int DataSize() const;
    virtual void Reset();

    unsigned char* m_pData = nullptr;
};

// Pixels in a device-independent pixel memory (m_hBitmap, rows m_nStride apart,
// row 0 first in memory) selected into its own memory device context m_hDC.
// Only 8-bit samples; grey pixels are 8 bits through a grey colour table, colour
// pixels 24 bits.
class GDIImage : public Image {
public:
    GDIImage();
    ~GDIImage() override;

    int MemorySize() const override;
    int RowBytes() const override;
    DrawSurface* CreateSurface() override;
    bool Allocate(int width, int height, int format, int sampleType, int orientation) override;
    void Release() override;
    void BuildRowTable() override;
    void SetOrientation(int orientation) override;
    virtual bool ScaleTo(double factor, GDIImage& target);
    virtual void Reset();
    virtual int StretchDraw(DeviceContext* target, int xDst, int yDst, int wDst, int hDst, int xSrc,
                            int ySrc, int wSrc, int hSrc, std::uint32_t rop);

    int DrawWhole(DeviceContext* target, int x, int y, int w, int h, std::uint32_t rop);
    int DrawRegion(DeviceContext* target, int xDst, int yDst, int left, int top, int right,
                   int bottom, int wDst, int hDst, std::uint32_t rop);

    // The pixel memory as a drawing source (empty when there is none).
    PixelSource Pixels() const;

    unsigned char* m_pBits = nullptr;
    MemoryDC* m_hDC = nullptr;
    BitmapInfo m_bmi{};
    RGBQuad* m_pPalette = nullptr;
    DibSection* m_hBitmap = nullptr;
    DibSection* m_hOldBitmap = nullptr;
    std::int32_t m_nStride = 0;
};

} // namespace rastra
