// The in-block smoothing's float estimate of whole blocks, certified pixel by pixel against
// the plain double arithmetic, with portable, AVX2 and AVX-512 forms chosen while running.
#pragma once

#include "engine/smooth_kernel.h"

namespace JPEG::smoothing {

// Blocks stacked in one column that share their window rows' sums.
constexpr int kMaxStack = 4;

// Smooths 1..kMaxStack whole 8 x 8 blocks stacked from the padded pixel (originX, originY)
// down, from input into output (planes of width W), exactly as the plain loop does. The
// window's sixteen bytes from column originX - radius of each row must lie inside the plane.
using StackCertified = void (*)(const unsigned char* input, unsigned char* output, long long W,
                                int originX, int originY, int blocks, const Kernel& kernel,
                                int strength);

// The form for a kernel and strength, or null where the estimate does not apply (a kernel
// not separable, radius 0, or n^2 k^2 not below 2^24).
StackCertified CertifiedFor(const Kernel& kernel, int strength);

} // namespace JPEG::smoothing
