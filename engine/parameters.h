#pragma once

// The six raw engine values derived from the four slider positions of the main window.
// DJpegFixer::SetParameters clamps and scales them into the parameter record.

namespace JPEG {

struct RawParameters {
    double Blotch = 0.0;         // feeds DeblockStrength
    double Artifact = 0.0;       // feeds ArtifactThreshold
    double BlockSmoothing = 0.0; // feeds BlockSmoothStrength
    double Contrast = 1.0;       // feeds ContrastFactor
    double Amplitude = 0.0;      // feeds NoiseAmplitude
    double Probability = 0.0;    // feeds NoiseProbability
};

// Positions 0..100 of "Blotchy look removal", "Artifacts removal", "Contrast increase"
// and "Crispness", in that order. Other positions are converted by the same formulas.
RawParameters ParametersFromSliders(int blotch, int artifacts, int contrast, int crispness);

} // namespace JPEG
