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

// Fitted on the development set of scripts/quality.sh (scikit-image's photos, KDE
// wallpapers, the synthetic scene; standard tables at qualities 10 to 75) with the
// faithful step on. Blotch removal pays at the coarse qualities (50 at quality 10) and
// costs texture at the fine ones, where 20 to 30 does best. Artifact removal at 45 keeps
// the most blocking away at quality 10; from quality 20 on, 30 keeps more of the structure
// (SSIM) and the fidelity while the blocking stays well below plain decoding's, so it falls
// from 45 to 30 as the quantisers get finer. The contrast and the grain stay off: the grain
// costs fidelity everywhere.
SuggestedPositions SuggestPositions(double q) {
    auto position = [](double v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 100L)); };
    SuggestedPositions p;
    p.Blotch = position(20.0 + 0.5 * q);
    p.Artifacts = position(std::clamp(16.0 + 0.5 * q, 30.0, 45.0));
    return p;
}

SuggestedPositions SuggestPositions(const FileCoefficients& file) {
    return SuggestPositions(LowFrequencyQuantiser(file));
}

} // namespace JPEG
