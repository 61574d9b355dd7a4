#include "engine/parameters.h"

#include <limits>

#include <gtest/gtest.h>

#include "engine/jpeg_fixer.h"

namespace {

struct SliderCase {
    const char* name;
    int blotch, artifacts, contrast, crispness;
    double artifactThreshold, deblockStrength, blockSmoothStrength, contrastFactor, noiseAmplitude,
        noiseProbability;
};

class SliderParameters : public testing::TestWithParam<SliderCase> {};

TEST_P(SliderParameters, EffectiveValues) {
    const SliderCase& c = GetParam();
    JPEG::DJpegFixer engine;
    engine.SetParameters(
        JPEG::ParametersFromSliders(c.blotch, c.artifacts, c.contrast, c.crispness));
    EXPECT_DOUBLE_EQ(engine.ArtifactThreshold, c.artifactThreshold);
    EXPECT_DOUBLE_EQ(engine.DeblockStrength, c.deblockStrength);
    EXPECT_DOUBLE_EQ(engine.BlockSmoothStrength, c.blockSmoothStrength);
    EXPECT_DOUBLE_EQ(engine.ContrastFactor, c.contrastFactor);
    EXPECT_DOUBLE_EQ(engine.NoiseAmplitude, c.noiseAmplitude);
    EXPECT_DOUBLE_EQ(engine.NoiseProbability, c.noiseProbability);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliderParameters,
    testing::Values(SliderCase{"Defaults", 20, 20, 0, 4, 25.5, 12.8, 0.8, 1.0, 3.312, 0.432},
                    SliderCase{"SimpleFifty", 50, 50, 0, 10, 63.75, 32, 2.0, 1.0, 3.63, 0.48},
                    SliderCase{"AllZero", 0, 0, 0, 0, 0, 0, 0, 1.0, 3.1, 0},
                    SliderCase{"AllHundred", 100, 100, 100, 100, 127.5, 64, 4, 1.4, 8.4, 1.0},
                    SliderCase{"CrispnessSeventyFive", 0, 0, 0, 75, 0, 0, 0, 1.0, 7.075, 1.0},
                    SliderCase{"ArtifactsTwentyFour", 0, 24, 0, 0, 30.6, 0, 0.96, 1.0, 3.1, 0},
                    SliderCase{"ArtifactsTwentyFive", 0, 25, 0, 0, 31.875, 0, 1.0, 1.0, 3.1, 0},
                    // Positions beyond the sliders' range are clamped by the setter.
                    SliderCase{"NegativePositions", -10, -10, -10, -10, 0, 0, 0, 1.0, 2.57, 0},
                    SliderCase{"Oversized", 1000, 1000, 0, 1000, 255, 128, 40, 1.0, 20, 1.0}),
    [](const testing::TestParamInfo<SliderCase>& info) { return info.param.name; });

TEST(SetParameters, ClampsRawValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    JPEG::DJpegFixer engine;
    engine.SetParameters(nan, 3, -1, 0.5, 25, 2);
    EXPECT_EQ(engine.DeblockStrength, 0.0); // a NaN yields the lower bound
    EXPECT_EQ(engine.ArtifactThreshold, 255.0);
    EXPECT_EQ(engine.BlockSmoothStrength, 0.0);
    EXPECT_EQ(engine.ContrastFactor, 1.0);
    EXPECT_EQ(engine.NoiseAmplitude, 20.0);
    EXPECT_EQ(engine.NoiseProbability, 1.0);
    engine.SetParameters(0.5, nan, 1, nan, nan, nan);
    EXPECT_EQ(engine.DeblockStrength, 64.0);
    EXPECT_EQ(engine.ArtifactThreshold, 0.0);
    EXPECT_EQ(engine.BlockSmoothStrength, 64.0);
    EXPECT_EQ(engine.ContrastFactor, 1.0);
    EXPECT_EQ(engine.NoiseAmplitude, 0.0);
    EXPECT_EQ(engine.NoiseProbability, 0.0);
}

TEST(SetParameters, ConstructionValues) {
    JPEG::DJpegFixer engine;
    EXPECT_EQ(engine.ArtifactThreshold, 0.0);
    EXPECT_EQ(engine.DeblockStrength, 0.0);
    EXPECT_EQ(engine.BlockSmoothStrength, 0.0);
    EXPECT_EQ(engine.ContrastFactor, 1.0);
    EXPECT_EQ(engine.NoiseAmplitude, 0.0);
    EXPECT_EQ(engine.NoiseProbability, 0.0);
}

TEST(ParametersFromSliders, NoCrispnessMeansNoProbability) {
    for (int crispness : {0, -1, -100})
        EXPECT_EQ(JPEG::ParametersFromSliders(0, 0, 0, crispness).Probability, 0.0);
    EXPECT_DOUBLE_EQ(JPEG::ParametersFromSliders(0, 0, 0, 1).Probability, 0.408);
}

} // namespace
