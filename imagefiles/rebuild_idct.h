// The inverse DCT of a JPEG decoder's blocks, with libjpeg's accurate integer arithmetic
// (jidctint.c: 13-bit constants, 2 extra bits after the columns, its sample range table).
//
// libjpeg-turbo runs the same arithmetic in 16-bit SIMD lanes where the processor has them;
// the two agree only while every value the lanes hold fits them. A block is taken only when
// it is inside that range: every dequantised coefficient, each 16-bit sum of two of them
// (in0 +- in4, in7 + in3, in5 + in1), the column pass's results and the same sums of them
// fit in [-32767, 32767], and every result v of the row pass lies in [-512, 511], where the
// range table's wrap and the lanes' saturation both give clamp(v + 128, 0, 255). Within
// it, the 32-bit sums of the lanes cannot overflow, so the C code, the SIMD code and this
// one give the same samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rastra::rebuild {

// Dequantises and transforms one block (coefficients and quantisation values in natural
// order; the values as libjpeg's 16-bit multiplier table holds them) into 8 rows of 8
// samples at out, out + stride, ... false, with out left in any state, for a block outside
// the range above.
bool IdctBlockPortable(const std::int16_t coefficients[64], const std::int16_t quantisation[64],
                       unsigned char* out, std::ptrdiff_t stride);

// count blocks side by side, each 8 samples right of the last; false when any block is
// outside the range. Uses AVX2 where the processor has it (same samples, same answer).
bool IdctRow(const std::int16_t (*blocks)[64], int count, const std::int16_t quantisation[64],
             unsigned char* out, std::ptrdiff_t stride);
// The same with the portable code alone.
bool IdctRowPortable(const std::int16_t (*blocks)[64], int count,
                     const std::int16_t quantisation[64], unsigned char* out,
                     std::ptrdiff_t stride);

} // namespace rastra::rebuild
