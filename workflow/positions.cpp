#include "workflow/positions.h"

#include "engine/jpeg_fixer.h"

namespace workflow {

int SimpleModeCrispness(int strength) {
    return static_cast<int>(strength * 0.2);
}

SliderPositions SimpleModePositions(int strength) {
    return SliderPositions{strength, strength, 0, SimpleModeCrispness(strength)};
}

JPEG::RawParameters EngineParameters(const SliderPositions& p) {
    return JPEG::ParametersFromSliders(p.Blotch, p.Artifacts, p.Contrast, p.Crispness);
}

void ApplyPositions(JPEG::DJpegFixer& engine, const SliderPositions& positions) {
    engine.SetParameters(EngineParameters(positions));
}

} // namespace workflow
