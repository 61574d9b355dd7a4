// How the resampling kernels share a target among threads: bands of rows, each computed
// from the source alone, so any thread may take any band. Private to the kernels.
#pragma once

#include "tools/row_bands.h"

inline constexpr int kResampleBand = 64; // target rows per band
