// Truncated, quantised normal samples by inverse lookup in a table of cumulative sums. The
// abscissae are accumulated in floating point (x <- step + x) exactly as the table is built,
// so the lookup walks the same grid and returns the same values bit for bit.
#include "engine/gaussian_noise.h"

#include <atomic>
#include <cmath>

namespace Randomizer {

namespace {
// One state for the process. Relaxed loads and stores keep concurrent use free of undefined
// behaviour; single-threaded use sees the plain generator's sequence.
std::atomic<std::uint32_t> g_uniformState{1};
} // namespace

int UniformRandom() {
    std::uint32_t state = g_uniformState.load(std::memory_order_relaxed);
    state = state * 22695477u + 1u;
    g_uniformState.store(state, std::memory_order_relaxed);
    return static_cast<int>((state >> 16) & 32767u);
}

std::uint32_t GetUniformState() {
    return g_uniformState.load(std::memory_order_relaxed);
}

void SetUniformState(std::uint32_t state) {
    g_uniformState.store(state, std::memory_order_relaxed);
}

std::uint32_t AdvanceUniformState(std::uint32_t state, std::uint64_t steps) {
    // (a, c) stands for s -> a s + c; squaring it doubles the number of steps it makes.
    std::uint32_t a = 22695477u, c = 1u;
    std::uint32_t totalA = 1u, totalC = 0u;
    while (steps != 0) {
        if ((steps & 1u) != 0) {
            totalA *= a;
            totalC = totalC * a + c;
        }
        c = c * a + c;
        a *= a;
        steps >>= 1;
    }
    return totalA * state + totalC;
}

AGaussianNoise::AGaussianNoise(double spread, double step) : m_dSpread(spread), m_dStep(step) {
    BuildTable();
}

void AGaussianNoise::BuildTable() {
    const double s = m_dSpread;
    double acc = 0.0;
    double x = -3.0 * s;
    m_vTable.clear();
    m_vTable.push_back(acc);
    // The table lags the abscissae by one step: entry j holds the sum of the density terms
    // before abscissa j - 1, and the last term computed is never appended.
    while (3.0 * s >= x) {
        m_dTotal = acc;
        m_vTable.push_back(acc);
        acc = std::exp(-x * x * 0.5 / s) * (m_dStep * 0.3989422804014327) + acc;
        x = m_dStep + x;
    }
}

double AGaussianNoise::NextSample() {
    return SampleFor(UniformRandom());
}

double AGaussianNoise::SampleFor(int r) const {
    const double u = r * (1.0 / 32767.0) * m_dTotal;
    const double s = m_dSpread;
    double d = -3.0 * s;
    const std::size_t n = m_vTable.size();
    for (std::size_t i = 0; 3.0 * s >= d && i < n; ++i) {
        if (m_vTable[i] >= u) {
            if (i == 0)
                return d;
            // The lower entry wins a tie.
            if (m_vTable[i] - u >= u - m_vTable[i - 1])
                return d - m_dStep;
            return d;
        }
        d = m_dStep + d;
    }
    // u lies above every entry the walk compares (the largest draws).
    return 1.0;
}

std::vector<double> AGaussianNoise::AllSamples() const {
    // u grows with r, so the first entry at or above u never lies before the previous one:
    // (i, d) carries on from draw to draw instead of restarting at the table's start.
    std::vector<double> samples(32768);
    const double s = m_dSpread;
    const std::size_t n = m_vTable.size();
    std::size_t i = 0;
    double d = -3.0 * s;
    for (int r = 0; r < 32768; ++r) {
        const double u = r * (1.0 / 32767.0) * m_dTotal;
        while (3.0 * s >= d && i < n && !(m_vTable[i] >= u)) {
            d = m_dStep + d;
            ++i;
        }
        double sample = 1.0;
        if (3.0 * s >= d && i < n) {
            if (i == 0)
                sample = d;
            else if (m_vTable[i] - u >= u - m_vTable[i - 1])
                sample = d - m_dStep;
            else
                sample = d;
        }
        samples[static_cast<std::size_t>(r)] = sample;
    }
    return samples;
}

} // namespace Randomizer
