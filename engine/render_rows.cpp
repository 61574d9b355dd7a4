// Per pixel the plain render draws the sample's integer, then the deciding one, adds the
// scaled sample to Y, converts and stretches. Here the samples come from a table of all
// 32768 draws (built once from the generator's own search), the conversion from lookup
// tables built from the conversion itself, and the stretch from a table of 256 values per
// channel computed with the stretch's own expression. Eight pixels' draws are formed at
// once from eight generator states that each jump sixteen steps per round.
#include "engine/render_rows.h"

#include <algorithm>

#include "engine/gaussian_noise.h"

namespace JPEG {

namespace {

constexpr std::uint32_t kMultiplier = 22695477u;
constexpr int kLanes = 8;

// The samples of the engine's generator (spread 0.33, step 0.01) for every draw.
const std::vector<double>& UnitSamples() {
    static const std::vector<double> samples = Randomizer::AGaussianNoise(0.33, 0.01).AllSamples();
    return samples;
}

int Draw(std::uint32_t state) {
    return static_cast<int>((state >> 16) & 32767u);
}

} // namespace

RowRenderer::RowRenderer(const RenderSettings& settings)
    : m_bBgr(settings.Bgr), m_Colours(SharedColourTables()) {
    // A draw r (an integer 0..32767) passes "probability x 32767 is at least r" exactly when
    // it is at most the limit rounded down; none passes a negative limit or a NaN.
    const double limit = settings.NoiseProbability * 32767;
    m_nLimit = !(limit >= 0) ? -1 : limit >= 32767 ? 32767 : static_cast<int>(limit);
    const std::vector<double>& unit = UnitSamples();
    m_vNoise.resize(unit.size() + 1);
    for (std::size_t r = 0; r < unit.size(); ++r)
        m_vNoise[r] = unit[r] * settings.NoiseAmplitude;
    m_vNoise[unit.size()] = 0; // the entry of pixels that get no noise
    for (int c = 0; c < 3; ++c) {
        const double mid = static_cast<double>(settings.ChannelMid[c]);
        for (int v = 0; v < 256; ++v) {
            const double t = mid + (v - mid) * settings.ContrastFactor;
            m_Contrast[c][v] = t > 255 ? 255 : t < 0 ? 0 : static_cast<unsigned char>(t);
        }
    }
}

void RowRenderer::Render(const unsigned char* cb, const unsigned char* cr, const unsigned char* y,
                         int count, std::uint32_t state, unsigned char* out) const {
    // Lane l starts at pixel l (2 l steps in) and moves on by kLanes pixels per round.
    std::uint32_t lanes[kLanes];
    for (int l = 0; l < kLanes; ++l)
        lanes[l] = Randomizer::AdvanceUniformState(state, 2 * static_cast<std::uint64_t>(l));
    const std::uint32_t jumpC = Randomizer::AdvanceUniformState(0, 2 * kLanes);
    const std::uint32_t jumpA = Randomizer::AdvanceUniformState(1, 2 * kLanes) - jumpC;
    const double* noise = m_vNoise.data();

    for (int x0 = 0; x0 < count; x0 += kLanes) {
        // The noise of each pixel: its sample's entry, or the zero entry when the deciding
        // draw fails (a selection, not a branch: the outcome is a coin toss).
        int entry[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const std::uint32_t first = lanes[l] * kMultiplier + 1u;
            const std::uint32_t second = first * kMultiplier + 1u;
            entry[l] = Draw(second) <= m_nLimit ? Draw(first) : 32768;
            lanes[l] = lanes[l] * jumpA + jumpC;
        }
        const int n = std::min(kLanes, count - x0);
        for (int l = 0; l < n; ++l) {
            const int x = x0 + l;
            const double g = noise[entry[l]];
            const int luma = std::clamp(static_cast<int>(y[x] + g), 0, 255);
            const Rgb rgb = m_Colours.Convert(cb[x], cr[x], static_cast<unsigned char>(luma));
            const unsigned char r = m_Contrast[0][rgb.R], gr = m_Contrast[1][rgb.G],
                                b = m_Contrast[2][rgb.B];
            unsigned char* pixel = out + 3 * static_cast<std::size_t>(x);
            pixel[0] = m_bBgr ? b : r;
            pixel[1] = gr;
            pixel[2] = m_bBgr ? r : b;
        }
    }
}

} // namespace JPEG
