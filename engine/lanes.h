#pragma once

#include <cstdint>
#include <cstring>

// Eight 16-bit integer lanes, for filtering eight neighbouring lines or pixels at once. The
// compiler's generic vector types map them onto one SIMD register of whatever the target
// has (SSE2 on every x86-64), with GCC and Clang alike; every lane computes exactly what the
// scalar code would.

namespace JPEG::lanes {

using I16x8 = std::int16_t __attribute__((vector_size(16)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));

// mask lanes are all ones (true) or all zeros (false), as comparisons give them.
inline I16x8 Select(I16x8 mask, I16x8 a, I16x8 b) {
    return (mask & a) | (~mask & b);
}
inline I16x8 Min(I16x8 a, I16x8 b) {
    return Select(a < b, a, b);
}
inline I16x8 Max(I16x8 a, I16x8 b) {
    return Select(a > b, a, b);
}
inline I16x8 Abs(I16x8 a) {
    return Max(a, -a);
}
inline I16x8 Splat(int v) {
    return I16x8{} + static_cast<std::int16_t>(v);
}
inline bool Any(I16x8 mask) {
    std::uint64_t bits[2];
    std::memcpy(bits, &mask, sizeof bits);
    return (bits[0] | bits[1]) != 0;
}

// Eight bytes widened to lanes, and lanes (0..255) narrowed back to bytes.
inline I16x8 Load8(const unsigned char* p) {
    U8x8 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return __builtin_convertvector(bytes, I16x8);
}
inline void Store8(unsigned char* p, I16x8 v) {
    const U8x8 bytes = __builtin_convertvector(v, U8x8);
    std::memcpy(p, &bytes, sizeof bytes);
}

} // namespace JPEG::lanes
