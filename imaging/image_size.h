// Size arithmetic shared by the two storage kinds: done in 64 bits so no header
// value can overflow it, and saturated where an int must be returned.
#pragma once

#include <climits>
#include <cstdint>

#include "imaging/image.h"

namespace rastra {

inline int SaturateToInt(std::int64_t value) {
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Whether pixel memory of `pixelBytes` plus a row table of `rows` entries stays
// within kMaxPictureBytes. The row table counts too: a 1-pixel-wide picture of
// 2^28 rows would otherwise need a 2 GiB table for a small pixel block.
inline bool FitsPictureLimit(std::int64_t pixelBytes, std::int64_t rows) {
    const std::int64_t total =
        pixelBytes + rows * static_cast<std::int64_t>(sizeof(unsigned char*));
    return pixelBytes >= 0 && rows >= 0 && static_cast<std::uint64_t>(total) <= kMaxPictureBytes;
}

} // namespace rastra
