#include "engine/suggested_positions.h"

#include <algorithm>
#include <cmath>

#include "engine/file_coefficients.h"

namespace JPEG {

double LowFrequencyQuantiser(const FileCoefficients& file) {
    if (file.Components() == 0)
        return 0.0;
    const ComponentCoefficients& luma = file.Component(0);
    double sum = 0.0;
    // Natural order: (0, 1), (0, 2), (1, 0), (1, 1), (2, 0).
    for (int k : {1, 2, 8, 9, 16})
        sum += luma.Quantisation[k];
    return sum / 5.0;
}

// Fitted on the development set of scripts/quality.sh with the faithful step on: see the
// commit that set these for the figures.
SuggestedPositions SuggestPositions(double q) {
    auto position = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 100L)); };
    SuggestedPositions p;
    p.Blotch = position(50.0);
    p.Artifacts = position(25.0 + 0.0 * q);
    return p;
}

SuggestedPositions SuggestPositions(const FileCoefficients& file) {
    return SuggestPositions(LowFrequencyQuantiser(file));
}

} // namespace JPEG
