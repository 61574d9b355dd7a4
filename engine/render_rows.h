#pragma once

#include <cstdint>
#include <vector>

#include "engine/colour_tables.h"

// One rendered row of the result: luminance noise, the conversion back to R, G, B and the
// contrast stretch, with the draws of the uniform generator given by its state before the
// row, so that rows can be rendered on several threads with the sequential numbers.

namespace JPEG {

struct RenderSettings {
    double NoiseAmplitude = 0.0;
    double NoiseProbability = 0.0;
    double ContrastFactor = 1.0;
    std::int32_t ChannelMid[3] = {0, 0, 0}; // R, G, B
    bool Bgr = true;                        // byte order of the target picture
};

class RowRenderer {
public:
    explicit RowRenderer(const RenderSettings& settings);

    // count pixels from the three work-plane rows into out (3 bytes each), drawing 2 x count
    // integers from a generator in state `state`: the sample's draw, then the deciding one.
    void Render(const unsigned char* cb, const unsigned char* cr, const unsigned char* y, int count,
                std::uint32_t state, unsigned char* out) const;

private:
    // Offset of value 0 in m_Out: luminance plus a channel's shift lies within -512..767.
    static constexpr int kOutZero = 512;

    void Exact(const unsigned char* cb, const unsigned char* cr, const unsigned char* y, int x,
               int entry, unsigned char* pixel) const;

    std::vector<double> m_vNoise; // the unit sample for draw r, times the amplitude; then 0
    // floor of each entry of m_vNoise where y + it truncates and clamps like y + floor of it
    // for every y (kNoShift where not).
    std::vector<std::int16_t> m_vNoiseShift;
    int m_nLimit; // a pixel gets noise when its second draw is at most this
    unsigned char m_Contrast[3][256];
    unsigned char m_Out[3][1280]; // [channel][v + kOutZero]: m_Contrast of v clamped to 0..255
    bool m_bBgr;
    const ColourTables& m_Colours;
};

} // namespace JPEG
