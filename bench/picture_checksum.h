// A checksum of a picture's pixels (FNV-1a over its lines, top first), printed by the timing
// tools so that a faster kernel can be checked against the one before it.
#pragma once

#include <cstdint>

#include "imaging/image.h"

inline std::uint64_t PictureChecksum(const rastra::Image& picture) {
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < picture.m_nHeight; ++y) {
        const unsigned char* line = picture.LineFromTop(y);
        for (int i = 0; i < 3 * picture.m_nWidth; ++i)
            hash = (hash ^ line[i]) * 1099511628211ull;
    }
    return hash;
}
