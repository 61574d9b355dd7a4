// The default positions, the simple mode's one-slider rule and the engine parameters the
// positions stand for.
#include <gtest/gtest.h>

#include "engine/jpeg_fixer.h"
#include "engine/parameters.h"
#include "workflow/positions.h"

namespace {

TEST(Positions, TheDefaultsAreTwentyTwentyZeroFour) {
    EXPECT_EQ(workflow::kDefaultPositions, (workflow::SliderPositions{20, 20, 0, 4}));
    EXPECT_EQ(workflow::SliderPositions{}, workflow::kDefaultPositions);
}

TEST(Positions, SimpleModeCrispnessIsAFifthTruncated) {
    const struct {
        int strength, crispness;
    } cases[] = {{0, 0},  {1, 0},  {4, 0},  {5, 1},  {9, 1},   {10, 2},  {15, 3},  {20, 4},
                 {35, 7}, {37, 7}, {45, 9}, {49, 9}, {50, 10}, {55, 11}, {99, 19}, {100, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        EXPECT_EQ(workflow::SimpleModeCrispness(c.strength), c.crispness);
        EXPECT_EQ(workflow::SimpleModePositions(c.strength),
                  (workflow::SliderPositions{c.strength, c.strength, 0, c.crispness}));
    }
    for (int s = 0; s <= 100; ++s)
        EXPECT_EQ(workflow::SimpleModeCrispness(s), static_cast<int>(s * 0.2)) << s;
}

TEST(Positions, ApplyingThemSetsTheEngineAsTheParameterTableSays) {
    const workflow::SliderPositions cases[] = {
        workflow::kDefaultPositions, {100, 100, 100, 100}, {0, 0, 0, 0}, {63, 7, 41, 88}};
    for (const auto& p : cases) {
        JPEG::DJpegFixer viaWorkflow, direct;
        workflow::ApplyPositions(viaWorkflow, p);
        direct.SetParameters(
            JPEG::ParametersFromSliders(p.Blotch, p.Artifacts, p.Contrast, p.Crispness));
        EXPECT_EQ(viaWorkflow.ArtifactThreshold, direct.ArtifactThreshold);
        EXPECT_EQ(viaWorkflow.DeblockStrength, direct.DeblockStrength);
        EXPECT_EQ(viaWorkflow.BlockSmoothStrength, direct.BlockSmoothStrength);
        EXPECT_EQ(viaWorkflow.ContrastFactor, direct.ContrastFactor);
        EXPECT_EQ(viaWorkflow.NoiseAmplitude, direct.NoiseAmplitude);
        EXPECT_EQ(viaWorkflow.NoiseProbability, direct.NoiseProbability);
    }
}

} // namespace
