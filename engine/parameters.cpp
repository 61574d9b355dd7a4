// Slider positions to raw engine values. Each formula works on the exactly converted integer
// in double precision; the setter of the engine does the clamping.
#include "engine/parameters.h"

namespace JPEG {

RawParameters ParametersFromSliders(int blotch, int artifacts, int contrast, int crispness) {
    RawParameters raw;
    raw.Blotch = static_cast<double>(blotch) * 0.005;
    raw.Artifact = static_cast<double>(artifacts) * 0.005;
    raw.BlockSmoothing = static_cast<double>(artifacts) * 0.000625;
    raw.Contrast = static_cast<double>(contrast) * 0.004 + 1.0;
    raw.Amplitude = static_cast<double>(crispness) * 0.053 + 3.1;
    // Without crispness no pixel may receive noise, so the probability is exactly 0 rather
    // than the formula's 0.4.
    raw.Probability = crispness > 0 ? static_cast<double>(crispness) * 0.008 + 0.4 : 0.0;
    return raw;
}

} // namespace JPEG
