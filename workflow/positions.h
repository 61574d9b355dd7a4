// The four slider positions of a repair, their defaults and the simple mode's one-slider
// rule, and the engine parameters they stand for.
#pragma once

#include "engine/parameters.h"

namespace JPEG {
class DJpegFixer;
class FileCoefficients;
} // namespace JPEG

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

// The positions a file's own quantisation tables suggest (no contrast, no grain), as the
// CLI repairs by default and the desktop's "Suggest settings" sets them; the defaults when
// the file's coefficients are not held.
SliderPositions SuggestedPositions(const JPEG::FileCoefficients& file);

JPEG::RawParameters EngineParameters(const SliderPositions& positions);
// Sets the engine's parameter record from the positions.
void ApplyPositions(JPEG::DJpegFixer& engine, const SliderPositions& positions);

} // namespace workflow
