#pragma once

#include <cmath>
#include <cstdint>

// The flat-block smoothing divides every channel of a flat pixel by the square's size, the
// same divisor for a whole picture, and an integer division a lane is slow. A product with
// the reciprocal rounded up, in floats, gives the same quotients for the values it meets.

namespace JPEG::flatblur {

using I32x8 = std::int32_t __attribute__((vector_size(32)));
using F32x8 = float __attribute__((vector_size(32)));

// The largest divisor the product is exact for, see Quotient.
constexpr int kLargestDivisor = 26214;

// The divisor and its reciprocal, rounded up to a float.
struct Divisor {
    explicit Divisor(int window) : window(window), inverse(1.0f / static_cast<float>(window)) {
        // inverse x window is exact in double.
        if (static_cast<double>(inverse) * window < 1.0)
            inverse = std::nextafter(inverse, 2.0f);
    }
    std::int32_t window;
    float inverse;
};

// q = n / divisor.window lane by lane, rounded down, for window <= kLargestDivisor and
// 0 <= n < 256 window. With n = q window + t, 0 <= t < window, q < 256: n is a float as it is
// (below 2^24), and the inverse is 1 / window (1 + d), 0 <= d < 2^-23. The product
// p = n / window (1 + d) is at least q, so its rounding is too; and p < q + 1 - 1 / window +
// 256 x 2^-23, whose rounding adds at most half a step of 2^-16 below 256: less than
// q + 1 - (1 / window - 5 x 2^-17), which is below q + 1 while window < 2^17 / 5. Truncating
// gives q. (By reference: without AVX a 32-byte vector passed by value would change the
// calling convention.)
inline void Quotient(const I32x8& n, const Divisor& divisor, I32x8& q) {
    q = __builtin_convertvector(__builtin_convertvector(n, F32x8) * divisor.inverse, I32x8);
}
// The same for one value, by the same float steps.
inline std::int32_t Quotient(std::int32_t n, const Divisor& divisor) {
    return static_cast<std::int32_t>(static_cast<float>(n) * divisor.inverse);
}

} // namespace JPEG::flatblur
