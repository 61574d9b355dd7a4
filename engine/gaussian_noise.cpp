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
    const int r = UniformRandom();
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

} // namespace Randomizer
