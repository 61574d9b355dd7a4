// The readers' guard against headers that promise more pixels than any
// picture we hold: checked before pixel memory or row buffers are allocated.
#pragma once

#include <cstdint>

namespace rastra {

// True when width x height pixels of bytesPerPixel bytes, each row padded to a
// multiple of 4 bytes, take at most maxBytes. Positive sizes only; the
// product is formed without overflow for any 64-bit inputs.
inline bool PictureFits(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel,
                        std::uint64_t maxBytes) {
    if (width == 0 || height == 0 || bytesPerPixel == 0) {
        return true;
    }
    if (width > maxBytes / bytesPerPixel) {
        return false;
    }
    const std::uint64_t rowBytes = (width * bytesPerPixel + 3) / 4 * 4;
    return rowBytes <= maxBytes && height <= maxBytes / rowBytes;
}

} // namespace rastra
