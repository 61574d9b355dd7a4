// Nearest-neighbour stretching onto a memory device context: whole source pixels
// are repeated or dropped, never blended, as in the COLORONCOLOR stretch mode.
#include "imaging/stretch_blt.h"

#include <algorithm>
#include <cstring>

#include "imaging/device_context.h"

namespace rastra {

StretchAxis MapStretchAxis(int dst, int dstSize, int dstExtent, int src, int srcSize,
                           int srcExtent) {
    StretchAxis axis;
    if (dstSize == 0 || srcSize == 0)
        return axis;
    bool mirror = false;
    std::int64_t d0 = dst, dn = dstSize, s0 = src, sn = srcSize;
    if (dn < 0) {
        d0 += dn + 1;
        dn = -dn;
        mirror = !mirror;
    }
    if (sn < 0) {
        s0 += sn + 1;
        sn = -sn;
        mirror = !mirror;
    }
    const std::int64_t first = std::max<std::int64_t>(0, -d0);
    const std::int64_t last = std::min<std::int64_t>(dn, std::int64_t{dstExtent} - d0);
    if (first >= last)
        return axis;
    axis.dstStart = static_cast<int>(d0 + first);
    axis.source.reserve(static_cast<std::size_t>(last - first));
    for (std::int64_t d = first; d < last; ++d) {
        std::int64_t s = (2 * d + 1) * sn / (2 * dn);
        if (mirror)
            s = sn - 1 - s;
        const std::int64_t coordinate = s0 + s;
        axis.source.push_back(coordinate >= 0 && coordinate < srcExtent ? int(coordinate) : -1);
    }
    return axis;
}

namespace {

// Index of the table entry nearest to (r, g, b); the first of equal distances.
std::uint8_t NearestEntry(const RGBQuad* table, int count, int r, int g, int b) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const long dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return static_cast<std::uint8_t>(best);
}

} // namespace

int MemoryDC::StretchBlt(int xDst, int yDst, int wDst, int hDst, const PixelSource& src, int xSrc,
                         int ySrc, int wSrc, int hSrc, std::uint32_t rop) {
    if (rop != SRCCOPY || m_pSelected == nullptr || src.Empty())
        return 0;
    if (src.bitCount != 8 && src.bitCount != 24)
        return 0;
    if (wDst == 0 || hDst == 0 || wSrc == 0 || hSrc == 0)
        return 0;
    const DibSection& target = *m_pSelected;
    const StretchAxis columns = MapStretchAxis(xDst, wDst, target.Width(), xSrc, wSrc, src.width);
    const StretchAxis rows = MapStretchAxis(yDst, hDst, target.Height(), ySrc, hSrc, src.height);
    if (columns.source.empty() || rows.source.empty())
        return 1;

    // Drawing a picture onto its own memory must read the pixels as they were.
    PixelSource from = src;
    std::vector<unsigned char> copy;
    const unsigned char* sBegin = src.bits;
    const unsigned char* sEnd = src.bits + std::int64_t{src.stride} * src.height;
    const unsigned char* tBegin = target.Bits();
    const unsigned char* tEnd = tBegin + std::int64_t{target.Stride()} * target.Height();
    if (sBegin < tEnd && tBegin < sEnd) {
        copy.assign(sBegin, sEnd);
        from.bits = copy.data();
    }

    // What each source value becomes in the target's pixel format.
    const RGBQuad grey{0, 0, 0, 0};
    const auto tableEntry = [&from, &grey](int index) -> const RGBQuad& {
        return index < from.colourCount ? from.colours[index] : grey;
    };
    std::uint8_t indexMap[256];
    if (from.bitCount == 8 && target.BitCount() == 8) {
        const PixelSource own = target.Source();
        for (int i = 0; i < 256; ++i) {
            const RGBQuad& c = tableEntry(i);
            indexMap[i] =
                NearestEntry(own.colours, own.colourCount, c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    }
    const PixelSource own = target.Source();

    for (std::size_t r = 0; r < rows.source.size(); ++r) {
        const int sy = rows.source[r];
        if (sy < 0)
            continue;
        const int dy = rows.dstStart + static_cast<int>(r);
        const int memoryRow = target.TopDown() ? dy : target.Height() - 1 - dy;
        unsigned char* out = target.Bits() + std::int64_t{target.Stride()} * memoryRow;
        const unsigned char* in = from.DeviceRow(sy);
        for (std::size_t c = 0; c < columns.source.size(); ++c) {
            const int sx = columns.source[c];
            if (sx < 0)
                continue;
            const int dx = columns.dstStart + static_cast<int>(c);
            if (target.BitCount() == 24) {
                unsigned char* pixel = out + 3 * std::int64_t{dx};
                if (from.bitCount == 24) {
                    std::memcpy(pixel, in + 3 * std::int64_t{sx}, 3);
                } else {
                    const RGBQuad& entry = tableEntry(in[sx]);
                    pixel[0] = entry.rgbBlue;
                    pixel[1] = entry.rgbGreen;
                    pixel[2] = entry.rgbRed;
                }
            } else if (from.bitCount == 8) {
                out[dx] = indexMap[in[sx]];
            } else {
                const unsigned char* p = in + 3 * std::int64_t{sx};
                out[dx] = NearestEntry(own.colours, own.colourCount, p[2], p[1], p[0]);
            }
        }
    }
    return 1;
}

void MemoryDC::SetPixel(int x, int y, std::uint32_t colour) {
    if (m_pSelected == nullptr)
        return;
    const DibSection& target = *m_pSelected;
    if (x < 0 || y < 0 || x >= target.Width() || y >= target.Height())
        return;
    const int memoryRow = target.TopDown() ? y : target.Height() - 1 - y;
    unsigned char* row = target.Bits() + std::int64_t{target.Stride()} * memoryRow;
    const int red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = (colour >> 16) & 0xFF;
    if (target.BitCount() == 24) {
        unsigned char* pixel = row + 3 * std::int64_t{x};
        pixel[0] = static_cast<unsigned char>(blue);
        pixel[1] = static_cast<unsigned char>(green);
        pixel[2] = static_cast<unsigned char>(red);
    } else {
        const PixelSource own = target.Source();
        row[x] = NearestEntry(own.colours, own.colourCount, red, green, blue);
    }
}

} // namespace rastra
