#pragma once

#include "engine/faithful_step.h"

// The faithful step written the plain way, band after band on the calling thread: the
// oracle the fast step must match to the byte, for every option, sampling and rectangle.

namespace reference {

// The orthonormal 8x8 DCT and its inverse, one float at a time: the bits the fast
// transforms must give.
void PlainForwardDct(const float in[64], float out[64]);
void PlainInverseDct(const float in[64], float out[64]);

bool PlainFaithfulStep(rastra::Image& picture, const JPEG::FileCoefficients& file,
                       const JPEG::FaithfulOptions& options);
bool PlainFaithfulStepRect(rastra::Image& picture, const JPEG::FileCoefficients& file,
                           const JPEG::FaithfulOptions& options, int x0, int y0, int x1, int y1);

} // namespace reference
