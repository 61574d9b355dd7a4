// The upsampling of a component's sample rows to the picture's width, as libjpeg does it
// with fancy upsampling on (jdsample.c): linear interpolation between sample centres with
// its alternating rounding for 2:1 across, down or both, plain repetition otherwise.
#pragma once

#include <cstdint>

namespace rastra::rebuild {

// The pixel columns of an interpolated row are (3 c[i] + c[i -+ 1] + bias) >> shift for
// the column sums c of a sample row; c[-1] and c[width] repeat the edge sums, which is
// what libjpeg's first and last columns compute.
struct Spread {
    int evenBias; // left pixel of each pair, towards c[i - 1]
    int oddBias;  // right pixel, towards c[i + 1]
    int shift;
};
inline constexpr Spread kSpreadAcross{1, 2, 2};   // 2:1 across: c = the samples
inline constexpr Spread kSpreadBothWays{8, 7, 4}; // 2:1 both ways: c = 3 near + far

// 2:1 across (width > 2): 2 x width pixels from width samples. sums holds width + 2
// entries (more are overwritten up to the next 16).
void FancyAcross(const unsigned char* samples, int width, std::int16_t* sums, unsigned char* out);
// 2:1 both ways (width > 2): the sample row nearer the pixel row and the one beyond it.
void FancyBothWays(const unsigned char* nearer, const unsigned char* further, int width,
                   std::int16_t* sums, unsigned char* out);
// 2:1 down: (3 nearer + further + bias) >> 2, bias 1 above the sample row's centre, 2 below.
void FancyDown(const unsigned char* nearer, const unsigned char* further, int width, int bias,
               unsigned char* out);
// Each sample repeated `times` times, outWidth pixels in all.
void Repeat(const unsigned char* samples, int times, int outWidth, unsigned char* out);

// The portable second stage, for tests against the vector one: sums[-1 .. width] valid.
void SpreadPortable(const std::int16_t* sums, int width, Spread spread, unsigned char* out);
void SpreadRow(const std::int16_t* sums, int width, Spread spread, unsigned char* out);

} // namespace rastra::rebuild
