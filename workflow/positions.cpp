#include "workflow/positions.h"

#include "engine/file_coefficients.h"
#include "engine/jpeg_fixer.h"
#include "engine/suggested_positions.h"

namespace workflow {

int SimpleModeCrispness(int strength) {
    return static_cast<int>(strength * 0.2);
}

SliderPositions SimpleModePositions(int strength) {
    return SliderPositions{strength, strength, 0, SimpleModeCrispness(strength)};
}

SliderPositions SuggestedPositions(const JPEG::FileCoefficients& file) {
    if (file.Components() == 0)
        return kDefaultPositions;
    const JPEG::SuggestedPositions p = JPEG::SuggestPositions(file);
    return SliderPositions{p.Blotch, p.Artifacts, p.Contrast, p.Crispness};
}

JPEG::RawParameters EngineParameters(const SliderPositions& p) {
    return JPEG::ParametersFromSliders(p.Blotch, p.Artifacts, p.Contrast, p.Crispness);
}

void ApplyPositions(JPEG::DJpegFixer& engine, const SliderPositions& positions) {
    engine.SetParameters(EngineParameters(positions));
}

} // namespace workflow
