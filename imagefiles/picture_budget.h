// How large a picture the program takes on. Every reader of a file meant for repair checks
// the size its header claims against the budget before anything of the picture's size is
// allocated, so a small file that claims a giant picture costs nothing.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/image.h"

namespace rastra {

struct PictureBudget {
    // The repair's working memory: the engine holds seven bytes for every pixel of the
    // picture with an 8-pixel border around it (source and work planes, scratch plane).
    std::uint64_t MaxRepairBytes = kMaxPictureBytes;
    // A user's tighter limit on width x height; 0 for none.
    std::uint64_t MaxPixels = 0;
    // More scans than this (a progressive file may carry thousands, each a pass over the
    // whole picture) and a read is abandoned.
    int MaxScans = 500;

    bool Admits(std::uint64_t width, std::uint64_t height) const;
    // The limit in words: "153 megapixels", or "4 megapixels" for a user's limit of 4.
    std::string LimitText() const;
};

inline constexpr std::uint64_t kRepairBytesPerPaddedPixel = 7;

} // namespace rastra
