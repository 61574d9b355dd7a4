// Median of a small window by bitwise selection over many pixels at once: for windows of
// up to kMaxSelectMembers cells whose every cell lies inside the picture. Private to the
// median filter.
#pragma once

#include <cstddef>

namespace tools {

inline constexpr int kMaxSelectMembers = 127;
inline constexpr int kSelectBytes = 32; // bytes handled together

// For each of the `bytes` (at least kSelectBytes) bytes from `centre` on, writes to the
// same position of `out` the (k + 1)-th smallest of the bytes at centre + offsets[i],
// i = 0 .. count-1 (count <= kMaxSelectMembers, k < count). Every byte is its own
// channel, so a window of 3-byte pixels filters all three channels alike.
void SelectRank(const unsigned char* centre, const std::ptrdiff_t* offsets, int count, int k,
                unsigned char* out, std::ptrdiff_t bytes);

} // namespace tools
