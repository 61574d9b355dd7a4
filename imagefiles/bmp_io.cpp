// Windows bitmaps with our own code: 1, 4, 8 and 24-bit uncompressed files
// with a 40-byte information header are read into 8-bit RGB bottom-up
// pictures; every picture is written as a 24-bit bottom-up file. The
// compression field is not consulted, so an RLE file is taken as raw rows.
#include <cstring>
#include <vector>

#include "imagefiles/bmp_format.h"
#include "imagefiles/file.h"
#include "imagefiles/image_codecs.h"
#include "imagefiles/picture_limits.h"
#include "imagefiles/safe_write.h"

namespace rastra {

namespace {

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
};

// True unless the header's picture is too large to hold or the file is too
// short for the rows it promises; then nothing of that size is allocated.
// Sizes below 1 pass: Create refuses them itself.
bool RowsPlausible(File& file, std::int32_t width, std::int32_t height, std::uint32_t bits,
                   std::uint64_t dataStart, std::uint64_t maxBytes) {
    if (width < 1 || height < 1) {
        return true;
    }
    if (!PictureFits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), 3,
                     maxBytes)) {
        return false;
    }
    const std::int64_t size = file.Size();
    const std::uint64_t needed = dataStart + bmp::RowSize(static_cast<std::uint64_t>(width), bits) *
                                                 static_cast<std::uint64_t>(height);
    return size < 0 || needed <= static_cast<std::uint64_t>(size);
}

bool ReadTrueColourRows(File& file, Image& image, std::uint64_t rowSize) {
    std::vector<unsigned char> row(rowSize);
    for (int k = 0; k < image.m_nHeight; ++k) {
        std::size_t got = 0;
        file.Read(row.data(), row.size(), got);
        if (got != row.size()) {
            return false;
        }
        unsigned char* out = image.m_ppRows[k];
        for (int x = 0; x < image.m_nWidth; ++x) {
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
    }
    return true;
}

bool ReadPaletteRows(File& file, Image& image, std::uint32_t bits, const Rgb* table) {
    std::vector<unsigned char> row(bmp::RowSize(static_cast<std::uint64_t>(image.m_nWidth), bits));
    for (int k = 0; k < image.m_nHeight; ++k) {
        std::size_t got = 0;
        file.Read(row.data(), row.size(), got);
        if (got != row.size()) {
            return false;
        }
        unsigned char* out = image.m_ppRows[k];
        for (int x = 0; x < image.m_nWidth; ++x) {
            unsigned index = 0;
            if (bits == 8) {
                index = row[x];
            } else if (bits == 4) {
                // The high nibble is the left pixel.
                index = (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
            } else {
                // The most significant bit is the leftmost pixel.
                index = (row[x / 8] >> (7 - x % 8)) & 1;
            }
            out[3 * x] = table[index].r;
            out[3 * x + 1] = table[index].g;
            out[3 * x + 2] = table[index].b;
        }
    }
    return true;
}

} // namespace

bool CheckBmpHeader(File& file, std::uint32_t& pixelOffset) {
    unsigned char header[bmp::kFileHeaderBytes];
    std::size_t got = 0;
    if (!file.Seek(0)) {
        return false;
    }
    file.Read(header, sizeof header, got);
    if (got != sizeof header || header[0] != 0x42 || header[1] != 0x4D) {
        return false;
    }
    const std::uint32_t offset = bmp::GetU32(header + bmp::kOffPixelOffset);
    unsigned char infoSize[4];
    file.Read(infoSize, sizeof infoSize, got);
    if (got != sizeof infoSize || bmp::GetU32(infoSize) != bmp::kInfoHeaderBytes) {
        return false;
    }
    pixelOffset = offset;
    return true;
}

bool ReadBmp(const std::string& name, Image& image, std::uint64_t maxPictureBytes) {
    File file(name);
    if (!file.Open("rb")) {
        return false;
    }
    std::uint32_t pixelOffset = 0;
    unsigned char header[bmp::kHeadersBytes];
    std::size_t got = 0;
    if (!CheckBmpHeader(file, pixelOffset) || !file.Seek(bmp::kFileHeaderBytes)) {
        return false;
    }
    file.Read(header + bmp::kFileHeaderBytes, bmp::kInfoHeaderBytes, got);
    if (got != bmp::kInfoHeaderBytes) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(bmp::GetU32(header + bmp::kOffWidth));
    const auto height = static_cast<std::int32_t>(bmp::GetU32(header + bmp::kOffHeight));
    const std::uint32_t bits = bmp::GetU16(header + bmp::kOffBitCount);
    const std::uint32_t colorsUsed = bmp::GetU32(header + bmp::kOffColorsUsed);

    if (bits == 24) {
        if (pixelOffset != bmp::kHeadersBytes || !file.Seek(bmp::kHeadersBytes) ||
            !RowsPlausible(file, width, height, bits, bmp::kHeadersBytes, maxPictureBytes)) {
            return false;
        }
        image.Create(width, height, ifRGB, st8, orBottomUp);
        if (!image.IsValid()) {
            return false;
        }
        return ReadTrueColourRows(file, image, bmp::RowSize(static_cast<std::uint64_t>(width), 24));
    }

    if (bits != 1 && bits != 4 && bits != 8) {
        return false;
    }
    const std::uint32_t entries = colorsUsed != 0 ? colorsUsed : 1u << bits;
    // The table holds 256 entries; a larger count cannot be indexed anyway.
    if (entries > bmp::kMaxPaletteEntries) {
        return false;
    }
    Rgb table[bmp::kMaxPaletteEntries];
    unsigned char stored[bmp::kMaxPaletteEntries * bmp::kPaletteEntryBytes];
    file.Read(stored, entries * bmp::kPaletteEntryBytes, got);
    for (std::size_t i = 0; i < got / bmp::kPaletteEntryBytes; ++i) {
        const unsigned char* entry = stored + i * bmp::kPaletteEntryBytes;
        table[i] = Rgb{entry[2], entry[1], entry[0]};
    }
    // The rows follow the table directly, whatever the stored pixel offset says.
    const std::uint64_t dataStart = bmp::kHeadersBytes + entries * bmp::kPaletteEntryBytes;
    if (!RowsPlausible(file, width, height, bits, dataStart, maxPictureBytes)) {
        return false;
    }
    image.Create(width, height, ifRGB, st8, orBottomUp);
    if (!image.IsValid()) {
        return false;
    }
    return ReadPaletteRows(file, image, bits, table);
}

bool WriteBmp(const std::string& name, const Image& image, const WriteTarget& where) {
    // Everything that can be checked is checked before the disk is touched.
    if (!image.IsValid() || (image.m_nFormat != ifRGB && image.m_nFormat != ifBGR) ||
        image.m_nSampleType != st8) {
        return false;
    }
    const auto width = static_cast<std::uint64_t>(image.m_nWidth);
    const auto height = static_cast<std::uint64_t>(image.m_nHeight);
    const std::uint64_t rowSize = bmp::RowSize(width, 24);
    const std::uint64_t fileSize = bmp::kHeadersBytes + rowSize * height;
    if (fileSize > UINT32_MAX) {
        return false;
    }

    unsigned char header[bmp::kHeadersBytes] = {};
    header[0] = 0x42;
    header[1] = 0x4D;
    bmp::PutU32(header + bmp::kOffFileSize, static_cast<std::uint32_t>(fileSize));
    bmp::PutU32(header + bmp::kOffPixelOffset, bmp::kHeadersBytes);
    bmp::PutU32(header + bmp::kOffInfoSize, bmp::kInfoHeaderBytes);
    bmp::PutU32(header + bmp::kOffWidth, static_cast<std::uint32_t>(image.m_nWidth));
    bmp::PutU32(header + bmp::kOffHeight, static_cast<std::uint32_t>(image.m_nHeight));
    bmp::PutU16(header + bmp::kOffPlanes, 1);
    bmp::PutU16(header + bmp::kOffBitCount, 24);

    SafeWrite target(name, where.replace);
    std::FILE* stream = target.Begin() ? target.Stream() : nullptr;
    if (stream == nullptr) {
        return false;
    }
    if (std::fwrite(header, 1, sizeof header, stream) != sizeof header) {
        return target.Abort();
    }
    // The bottom line goes first; padding bytes stay zero.
    std::vector<unsigned char> row(rowSize, 0);
    const bool swap = image.m_nFormat == ifRGB;
    for (int k = 0; k < image.m_nHeight; ++k) {
        const int index = image.m_nOrientation == orTopDown ? image.m_nHeight - 1 - k : k;
        const unsigned char* in = image.m_ppRows[index];
        if (swap) {
            for (int x = 0; x < image.m_nWidth; ++x) {
                row[3 * x] = in[3 * x + 2];
                row[3 * x + 1] = in[3 * x + 1];
                row[3 * x + 2] = in[3 * x];
            }
        } else {
            // A B, G, R row is already in the file's byte order.
            std::memcpy(row.data(), in, 3 * width);
        }
        if (std::fwrite(row.data(), 1, row.size(), stream) != row.size()) {
            return target.Abort();
        }
    }
    return target.Commit();
}

} // namespace rastra
