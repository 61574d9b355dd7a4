#pragma once

#include <cstdint>
#include <vector>

// Unit noise samples for the "Crispness" grain, drawn by inverse lookup in a table of
// cumulative sums of a truncated normal density, and the process-wide uniform generator
// that feeds them.

namespace Randomizer {

// Next integer 0..32767 of the process-wide 32-bit linear congruential generator
// (state <- state * 22695477 + 1, result (state >> 16) & 32767). The state starts at 1 and
// is never seeded by the program. There is exactly one state for the whole process: calls
// from several threads share it, so their sequences interleave and are not reproducible.
int UniformRandom();
std::uint32_t GetUniformState();
void SetUniformState(std::uint32_t state);
// The state after `steps` further steps from `state`, in O(log steps): the generator is an
// affine map, and its n-th power has the same form. Lets rows of noise be drawn in
// parallel with exactly the numbers the sequential generator would give them.
std::uint32_t AdvanceUniformState(std::uint32_t state, std::uint64_t steps);

class AGaussianNoise {
public:
    // spread is the variance of the density; samples lie on the grid -3*spread + i*step.
    AGaussianNoise(double spread, double step);

    // One sample; draws exactly one integer from UniformRandom().
    double NextSample();
    // The sample NextSample returns when the uniform draw is r (0..32767).
    double SampleFor(int r) const;
    // SampleFor(r) for every r 0..32767, found in one walk along the table: the draws are
    // visited in increasing order, and the entry the search stops at never moves back.
    std::vector<double> AllSamples() const;

    double Total() const { return m_dTotal; }
    const std::vector<double>& Table() const { return m_vTable; }

private:
    void BuildTable();

    double m_dSpread;
    double m_dTotal = 0.0;
    double m_dStep;
    std::vector<double> m_vTable;
};

} // namespace Randomizer
