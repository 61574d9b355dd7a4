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

// Whether `rows` rows of `rowBytes` bytes plus a row table of `rows` entries stay
// within kMaxPictureBytes. The row table counts too: a 1-pixel-wide picture of
// 2^28 rows would otherwise need a 2 GiB table for a small pixel block. Row bytes
// are tested alone first so the product cannot overflow.
inline bool FitsPictureLimit(std::int64_t rowBytes, std::int64_t rows) {
    constexpr auto limit = static_cast<std::int64_t>(kMaxPictureBytes);
    if (rowBytes < 0 || rows < 0 || rowBytes > limit || rows > limit)
        return false;
    const std::int64_t total =
        (rowBytes + static_cast<std::int64_t>(sizeof(unsigned char*))) * rows;
    return total <= limit;
}

} // namespace rastra
