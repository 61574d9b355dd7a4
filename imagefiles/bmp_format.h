// Layout of the Windows bitmap headers as the BMP routines read and write them.
#pragma once

#include <cstdint>

namespace rastra::bmp {

inline constexpr int kFileHeaderBytes = 14;
inline constexpr int kInfoHeaderBytes = 40;
inline constexpr int kHeadersBytes = kFileHeaderBytes + kInfoHeaderBytes; // 54
inline constexpr int kPaletteEntryBytes = 4;                              // B, G, R, reserved
inline constexpr int kMaxPaletteEntries = 256;

// Offsets inside the file (the information header starts at 14).
inline constexpr int kOffFileSize = 2;
inline constexpr int kOffPixelOffset = 10;
inline constexpr int kOffInfoSize = 14;
inline constexpr int kOffWidth = 18;
inline constexpr int kOffHeight = 22;
inline constexpr int kOffPlanes = 26;
inline constexpr int kOffBitCount = 28;
inline constexpr int kOffCompression = 30;
inline constexpr int kOffColorsUsed = 46;

// Bytes of one stored row: whole bytes of pixels, padded to a multiple of 4.
inline std::uint64_t RowSize(std::uint64_t width, std::uint64_t bitsPerPixel) {
    return ((width * bitsPerPixel + 7) / 8 + 3) & ~std::uint64_t{3};
}

inline std::uint32_t GetU32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint16_t GetU16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline void PutU32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

inline void PutU16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

} // namespace rastra::bmp
