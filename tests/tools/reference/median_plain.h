// The plain median filter the fast one must match byte for byte: same arguments, same
// status codes, same progress calls.
#pragma once

#include "tools/median_filter.h"

int PlainMedianFilter(int width, int height, int stride, const unsigned char* src,
                      unsigned char* dst, int radius, unsigned char shape, RowProgressFn progress,
                      void* progressTarget);
