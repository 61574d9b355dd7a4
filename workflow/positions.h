// The four slider positions of a repair, their defaults and the simple mode's one-slider
// rule, and the engine parameters they stand for.
#pragma once

#include "engine/parameters.h"

namespace JPEG {
class DJpegFixer;
}

namespace workflow {

// "Blotchy look removal", "Artifacts removal", "Contrast increase" and "Crispness",
// positions 0..100 each; the defaults are the program's defaults.
struct SliderPositions {
    int Blotch = 20;
    int Artifacts = 20;
    int Contrast = 0;
    int Crispness = 4;

    bool operator==(const SliderPositions&) const = default;
};

inline constexpr SliderPositions kDefaultPositions{};

// The simple mode's crispness for its one "Filter strength" slider: a fifth of it,
// truncated (computed in double, as the slider coupling always has).
int SimpleModeCrispness(int strength);
// The simple mode's positions: blotch and artifacts at the strength, no contrast.
SliderPositions SimpleModePositions(int strength);

JPEG::RawParameters EngineParameters(const SliderPositions& positions);
// Sets the engine's parameter record from the positions.
void ApplyPositions(JPEG::DJpegFixer& engine, const SliderPositions& positions);

} // namespace workflow
