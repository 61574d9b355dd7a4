#include "engine/suggested_faithful.h"

#include <cstddef>

#include "engine/suggested_positions.h"

namespace JPEG {

namespace {

// Below this mean of the lowest luma quantisers (the standard tables from about quality 40
// on) the luma's intervals follow the frequencies; above it, the plain ones do better.
constexpr double kFineQuantiser = 16.0;
// A block that holds this many AC coefficients other than 0 is textured.
constexpr int kBusyCoefficients = 8;

} // namespace

// Fitted on the development set of scripts/quality.sh (standard tables at qualities 10 to 75)
// and checked on its held-out set. With fine quantisers the repair flattens the texture the
// file holds: in textured blocks the AC coefficients up to row + column 4 may shrink by only
// 0.1 steps towards zero (in place of 0.2), which keeps their structure (SSIM); every AC
// coefficient may grow by 0.35 steps away from zero, which lets the repair take away the
// blocking that the narrow intervals would put back (PSNR-B). DC keeps its centred interval:
// its zero is no level of the picture. With coarse quantisers the narrow intervals bring the
// blocking back faster than the structure, so the step keeps its centred intervals there.
FaithfulOptions SuggestFaithfulOptions(double lowFrequencyQuantiser) {
    FaithfulOptions options;
    if (lowFrequencyQuantiser <= 0.0 || lowFrequencyQuantiser >= kFineQuantiser)
        return options;
    options.BusyCoefficients = kBusyCoefficients;
    for (std::size_t k = 1; k < 64; ++k) {
        options.LumaAwayFromZero[k] = 0.7;
        const std::size_t order = k / 8 + k % 8;
        if (order <= 4)
            options.BusyLumaTowardZero[k] = 0.2;
    }
    return options;
}

FaithfulOptions SuggestFaithfulOptions(const FileCoefficients& file) {
    return SuggestFaithfulOptions(LowFrequencyQuantiser(file));
}

} // namespace JPEG
