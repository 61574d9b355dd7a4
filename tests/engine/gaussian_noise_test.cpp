#include "engine/gaussian_noise.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Sets the generator so that its next result is r (state = r << 16 after one step).
void NextUniformWillBe(int r) {
    const std::uint32_t a = 22695477u;
    std::uint32_t inverse = a; // Newton's iteration for the inverse modulo 2^32
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - a * inverse;
    const std::uint32_t target = static_cast<std::uint32_t>(r) << 16;
    Randomizer::SetUniformState((target - 1u) * inverse);
}

class UniformState : public testing::Test {
protected:
    void SetUp() override { saved = Randomizer::GetUniformState(); }
    void TearDown() override { Randomizer::SetUniformState(saved); }
    std::uint32_t saved = 0;
};

using UniformRandom = UniformState;
using AGaussianNoise = UniformState;

TEST_F(UniformRandom, LinearCongruentialSequence) {
    Randomizer::SetUniformState(1);
    // States 22695478, 2156045615 (wrapped modulo 2^32, bit 31 set and masked off),
    // 2867233980.
    EXPECT_EQ(Randomizer::UniformRandom(), 346);
    EXPECT_EQ(Randomizer::GetUniformState(), 22695478u);
    EXPECT_EQ(Randomizer::UniformRandom(), 130);
    EXPECT_EQ(Randomizer::UniformRandom(), 10982);
    EXPECT_EQ(Randomizer::GetUniformState(), 2867233980u);
    for (int r : {0, 1, 16384, 32767}) {
        NextUniformWillBe(r);
        EXPECT_EQ(Randomizer::UniformRandom(), r);
    }
}

TEST(UniformRandomStart, ProcessStartsAtStateOne) {
    // Run first in its own process by CTest's per-test discovery; nothing seeds it before.
    if (testing::UnitTest::GetInstance()->test_to_run_count() != 1)
        GTEST_SKIP() << "only meaningful when run alone";
    EXPECT_EQ(Randomizer::GetUniformState(), 1u);
}

TEST_F(AGaussianNoise, TableOfCumulativeSums) {
    Randomizer::AGaussianNoise noise(0.33, 0.01);
    const std::vector<double>& table = noise.Table();
    ASSERT_EQ(table.size(), 199u);
    EXPECT_EQ(table[0], 0.0);
    EXPECT_EQ(table[1], 0.0);
    EXPECT_GT(table[2], 0.0);
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_GE(table[i], table[i - 1]);
    EXPECT_EQ(noise.Total(), table.back());
    EXPECT_NEAR(noise.Total(), 0.5248, 0.00005);
}

TEST_F(AGaussianNoise, SamplesForChosenDraws) {
    Randomizer::AGaussianNoise noise(0.33, 0.01);
    struct Case {
        int r;
        double sample;
    };
    const Case cases[] = {{0, -0.99}, {1, -0.98}, {16384, 0.01}, {32767, 1.0}};
    for (const Case& c : cases) {
        NextUniformWillBe(c.r);
        const double sample = noise.NextSample();
        EXPECT_NEAR(sample, c.sample, 1e-9) << "r " << c.r;
        // Exactly one draw per sample.
        NextUniformWillBe(c.r);
        Randomizer::UniformRandom();
        const std::uint32_t afterOne = Randomizer::GetUniformState();
        NextUniformWillBe(c.r);
        noise.NextSample();
        EXPECT_EQ(Randomizer::GetUniformState(), afterOne);
    }
    NextUniformWillBe(0);
    EXPECT_EQ(noise.NextSample(), -3 * 0.33);
    NextUniformWillBe(32767);
    EXPECT_EQ(noise.NextSample(), 1.0);
}

TEST_F(AGaussianNoise, SamplesLieOnTheGridAboveTheLowestAbscissa) {
    Randomizer::AGaussianNoise noise(0.33, 0.01);
    Randomizer::SetUniformState(12345);
    double sum = 0;
    for (int i = 0; i < 20000; ++i) {
        const double s = noise.NextSample();
        ASSERT_GE(s, -3 * 0.33);
        ASSERT_LE(s, 1.0);
        ASSERT_NEAR(s * 100, std::round(s * 100), 1e-6);
        sum += s;
    }
    EXPECT_NEAR(sum / 20000, 0.0, 0.02); // the density is symmetric about 0
}

} // namespace
