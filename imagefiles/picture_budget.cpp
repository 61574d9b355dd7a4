#include "imagefiles/picture_budget.h"

#include <cstdio>

namespace rastra {

bool PictureBudget::Admits(std::uint64_t width, std::uint64_t height) const {
    // Header fields are at most 16 or 32 bits wide, so none of these products overflow.
    if (width > (std::uint64_t{1} << 32) || height > (std::uint64_t{1} << 32))
        return false;
    if (MaxPixels != 0 && width * height > MaxPixels)
        return false;
    const std::uint64_t padded = (width + 16) * (height + 16);
    return padded <= MaxRepairBytes / kRepairBytesPerPaddedPixel;
}

std::string PictureBudget::LimitText() const {
    double megapixels = static_cast<double>(MaxRepairBytes / kRepairBytesPerPaddedPixel) / 1e6;
    if (MaxPixels != 0 && static_cast<double>(MaxPixels) / 1e6 < megapixels)
        megapixels = static_cast<double>(MaxPixels) / 1e6;
    // Cut, not rounded, so the text never claims more than is allowed: 153.39 reads "153",
    // 0.25 reads "0.2".
    const double step = megapixels >= 10 ? 1.0 : megapixels >= 0.1 ? 0.1 : 0.001;
    const double shown = static_cast<double>(static_cast<long long>(megapixels / step)) * step;
    char text[64];
    std::snprintf(text, sizeof text, "%g megapixels", shown);
    return text;
}

} // namespace rastra
