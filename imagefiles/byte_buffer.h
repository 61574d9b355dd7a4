// The growable byte buffer that carries the payload of one APP1 segment.
#pragma once

#include <cstddef>
#include <vector>

namespace rastra {

using ByteBuffer = std::vector<unsigned char>;

// The largest payload a JPEG segment length field can describe.
inline constexpr std::size_t kMaxApp1Bytes = 65533;

} // namespace rastra
