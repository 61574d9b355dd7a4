// Per pixel the plain render draws the sample's integer, then the deciding one, adds the
// scaled sample to Y, converts and stretches. Here the samples come from a table of all
// 32768 draws (built once from the generator's own search), and eight pixels' draws are
// formed at once from eight generator states that each jump sixteen steps per round.
//
// Each of the plain steps after the draw truncates an expression of the form Y + t, with Y
// an integer and t the same for all Y (the sample; and for each channel a product or two
// of Cb and Cr, plus 0.5), then clamps it to 0..255. Where t lies farther than 2^-30 from
// an integer, the few roundings of the double expression (each below 2^-40 for the values
// met here) cannot carry it across one, so it truncates and clamps like Y + floor(t) for
// every Y (truncation and flooring differ only below 0, where both clamp to 0). So the
// render adds integer shifts: the sample's floor to Y, then each channel's shift to the
// luminance, and looks the sum up in a table of the stretch of every clamped value. The
// rare t that lie nearer an integer (and samples out of range, such as NaN) take the plain
// expressions.
#include "engine/render_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/gaussian_noise.h"
#include "engine/lanes.h"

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

constexpr std::int16_t kNoShift = std::numeric_limits<std::int16_t>::min();

// floor(t) when t lies at least 2^-30 from every integer and far inside int16's range.
std::int16_t ShiftOf(double t) {
    if (!(std::fabs(t) < 4096))
        return kNoShift;
    const double whole = std::floor(t), fraction = t - whole; // both exact here
    if (fraction < 0x1p-30 || fraction > 1 - 0x1p-30)
        return kNoShift;
    return static_cast<std::int16_t>(whole);
}

// Each channel's shift of the luminance: red by Cr, blue by Cb, green by both.
struct ChannelShifts {
    std::int16_t red[256];
    std::int16_t blue[256];
    std::int16_t green[256][256]; // [Cb][Cr]
    std::int16_t end[2] = {};     // what a 4-byte read of the last green entry also reads
};

std::unique_ptr<ChannelShifts> BuildChannelShifts(const ColourTables& colours) {
    auto shifts = std::make_unique<ChannelShifts>();
    // Red and blue come from one product each: the shift is read off the tables and kept
    // only where it gives the table's value for every luminance.
    auto fromTable = [](const unsigned char(&table)[256][256], int c) {
        int shift = 0;
        for (int y = 0; y < 256; ++y) {
            if (table[y][c] != 0 && table[y][c] != 255) {
                shift = table[y][c] - y;
                break;
            }
        }
        for (int y = 0; y < 256; ++y) {
            if (table[y][c] != std::clamp(y + shift, 0, 255))
                return kNoShift;
        }
        return static_cast<std::int16_t>(shift);
    };
    for (int c = 0; c < 256; ++c) {
        shifts->red[c] = fromTable(colours.red, c);
        shifts->blue[c] = fromTable(colours.blue, c);
    }
    // Green is Y - greenCb - greenCr + 0.5 truncated: t = 0.5 - greenCb - greenCr, formed
    // here with two roundings of values below 2^8 (2^-45 each), far inside the 2^-30.
    // (The shift of a channel stays within -256..256, as the table of stretched values needs.)
    for (int cb = 0; cb < 256; ++cb) {
        for (int cr = 0; cr < 256; ++cr) {
            const std::int16_t shift = ShiftOf((0.5 - colours.greenCb[cb]) - colours.greenCr[cr]);
            shifts->green[cb][cr] = std::abs(shift) <= 256 ? shift : kNoShift;
        }
    }
    return shifts;
}

const ChannelShifts& SharedChannelShifts() {
    static const std::unique_ptr<ChannelShifts> shifts = BuildChannelShifts(SharedColourTables());
    return *shifts;
}

#if defined(QUELLMARK_LANES_AVX2)
#define QUELLMARK_AVX2 __attribute__((target("avx2")))

// Eight 16-bit table entries, sign-extended (the table must have a spare entry at its end:
// each read takes four bytes).
QUELLMARK_AVX2 inline __m256i Gather16(const std::int16_t* table, __m256i index) {
    const __m256i pairs = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 2);
    return _mm256_srai_epi32(_mm256_slli_epi32(pairs, 16), 16);
}

// Lanes clamped to 0..255.
QUELLMARK_AVX2 inline __m256i Clamp255(__m256i v) {
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Eight bytes widened to 32-bit lanes.
QUELLMARK_AVX2 inline __m256i Bytes(const unsigned char* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Eight byte table entries (three spare bytes at the table's end).
QUELLMARK_AVX2 inline __m256i Gather8(const unsigned char* table, __m256i index) {
    const __m256i quads = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 1);
    return _mm256_and_si256(quads, _mm256_set1_epi32(255));
}

struct WideRender {
    const std::int16_t* noiseShift; // 32769 entries and a spare one
    const ChannelShifts* shifts;
    const unsigned char* out[3]; // the stretch tables, kOutZero at value 0
    int outZero;
    int limit;
    bool bgr;
    bool identity; // the stretch keeps every value: the sums are only clamped
    std::uint32_t jumpA, jumpC;
};

// The groups of eight pixels from x0 on, with the generator states of the group at x0 in
// lanes, the way the scalar loop does them, until fewer than eight pixels remain or a group
// needs a plain expression. Returns where it stopped; lanes then hold that group's states.
QUELLMARK_AVX2 int RenderWide(const WideRender& w, const unsigned char* cb, const unsigned char* cr,
                              const unsigned char* y, int x0, int count, std::uint32_t lanes[8],
                              unsigned char* out) {
    __m256i state = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
    const __m256i multiplier = _mm256_set1_epi32(static_cast<int>(kMultiplier));
    const __m256i one = _mm256_set1_epi32(1), draw = _mm256_set1_epi32(32767);
    const __m256i jumpA = _mm256_set1_epi32(static_cast<int>(w.jumpA));
    const __m256i jumpC = _mm256_set1_epi32(static_cast<int>(w.jumpC));
    const __m256i limit = _mm256_set1_epi32(w.limit), noNoise = _mm256_set1_epi32(32768);
    const __m256i noShift = _mm256_set1_epi32(kNoShift);
    const __m256i outZero = _mm256_set1_epi32(w.outZero);
    const unsigned char* first = w.out[w.bgr ? 2 : 0];
    const unsigned char* last = w.out[w.bgr ? 0 : 2];
    // Bytes 0, 1, 2 of each pixel's 32-bit lane, four pixels per half.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    for (; x0 + kLanes <= count; x0 += kLanes) {
        const __m256i sampleDraw = _mm256_add_epi32(_mm256_mullo_epi32(state, multiplier), one);
        const __m256i decidingDraw =
            _mm256_add_epi32(_mm256_mullo_epi32(sampleDraw, multiplier), one);
        const __m256i sample = _mm256_and_si256(_mm256_srli_epi32(sampleDraw, 16), draw);
        const __m256i deciding = _mm256_and_si256(_mm256_srli_epi32(decidingDraw, 16), draw);
        const __m256i entry =
            _mm256_blendv_epi8(sample, noNoise, _mm256_cmpgt_epi32(deciding, limit));

        const __m256i Y = Bytes(y + x0), Cb = Bytes(cb + x0), Cr = Bytes(cr + x0);
        const __m256i s = Gather16(w.noiseShift, entry);
        const __m256i kr = Gather16(w.shifts->red, Cr);
        const __m256i kb = Gather16(w.shifts->blue, Cb);
        const __m256i kg =
            Gather16(&w.shifts->green[0][0], _mm256_add_epi32(_mm256_slli_epi32(Cb, 8), Cr));
        const __m256i plain = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi32(s, noShift), _mm256_cmpeq_epi32(kr, noShift)),
            _mm256_or_si256(_mm256_cmpeq_epi32(kb, noShift), _mm256_cmpeq_epi32(kg, noShift)));
        if (_mm256_movemask_epi8(plain) != 0)
            break;
        const __m256i luma = Clamp255(_mm256_add_epi32(Y, s));
        const __m256i kFirst = w.bgr ? kb : kr, kLast = w.bgr ? kr : kb;
        __m256i pixels;
        if (w.identity) {
            pixels = _mm256_or_si256(
                _mm256_or_si256(Clamp255(_mm256_add_epi32(luma, kFirst)),
                                _mm256_slli_epi32(Clamp255(_mm256_add_epi32(luma, kg)), 8)),
                _mm256_slli_epi32(Clamp255(_mm256_add_epi32(luma, kLast)), 16));
        } else {
            const __m256i index = _mm256_add_epi32(luma, outZero);
            pixels = _mm256_or_si256(
                _mm256_or_si256(
                    Gather8(first, _mm256_add_epi32(index, kFirst)),
                    _mm256_slli_epi32(Gather8(w.out[1], _mm256_add_epi32(index, kg)), 8)),
                _mm256_slli_epi32(Gather8(last, _mm256_add_epi32(index, kLast)), 16));
        }
        const __m256i packed = _mm256_shuffle_epi8(pixels, pack);
        alignas(32) unsigned char group[32];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(group), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(group + 12),
                         _mm256_extracti128_si256(packed, 1));
        std::memcpy(out + 3 * static_cast<std::size_t>(x0), group, 3 * kLanes);
        state = _mm256_add_epi32(_mm256_mullo_epi32(state, jumpA), jumpC);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), state);
    return x0;
}

#undef QUELLMARK_AVX2
#endif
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
    m_vNoise[unit.size()] = 0;                 // the entry of pixels that get no noise
    m_vNoiseShift.resize(m_vNoise.size() + 1); // and a spare entry for 4-byte reads
    for (std::size_t r = 0; r < m_vNoise.size(); ++r)
        m_vNoiseShift[r] = ShiftOf(m_vNoise[r]);
    // A sample that is an integer is exact as well: y + g is then computed without rounding.
    for (std::size_t r = 0; r < m_vNoise.size(); ++r) {
        if (m_vNoiseShift[r] == kNoShift && std::fabs(m_vNoise[r]) < 4096 &&
            m_vNoise[r] == std::floor(m_vNoise[r]))
            m_vNoiseShift[r] = static_cast<std::int16_t>(m_vNoise[r]);
    }
    for (int c = 0; c < 3; ++c) {
        const double mid = static_cast<double>(settings.ChannelMid[c]);
        for (int v = 0; v < 256; ++v) {
            const double t = mid + (v - mid) * settings.ContrastFactor;
            m_Contrast[c][v] = t > 255 ? 255 : t < 0 ? 0 : static_cast<unsigned char>(t);
        }
        for (int i = 0; i < 1280; ++i)
            m_Out[c][i] = m_Contrast[c][std::clamp(i - kOutZero, 0, 255)];
    }
}

void RowRenderer::Exact(const unsigned char* cb, const unsigned char* cr, const unsigned char* y,
                        int x, int entry, unsigned char* pixel) const {
    const double g = m_vNoise[static_cast<std::size_t>(entry)];
    const int luma = std::clamp(static_cast<int>(y[x] + g), 0, 255);
    const Rgb rgb = m_Colours.Convert(cb[x], cr[x], static_cast<unsigned char>(luma));
    const unsigned char r = m_Contrast[0][rgb.R], gr = m_Contrast[1][rgb.G],
                        b = m_Contrast[2][rgb.B];
    pixel[0] = m_bBgr ? b : r;
    pixel[1] = gr;
    pixel[2] = m_bBgr ? r : b;
}

void RowRenderer::Render(const unsigned char* cb, const unsigned char* cr, const unsigned char* y,
                         int count, std::uint32_t state, unsigned char* out) const {
    // Lane l starts at pixel l (2 l steps in) and moves on by kLanes pixels per round.
    std::uint32_t lanes[kLanes];
    for (int l = 0; l < kLanes; ++l)
        lanes[l] = Randomizer::AdvanceUniformState(state, 2 * static_cast<std::uint64_t>(l));
    const std::uint32_t jumpC = Randomizer::AdvanceUniformState(0, 2 * kLanes);
    const std::uint32_t jumpA = Randomizer::AdvanceUniformState(1, 2 * kLanes) - jumpC;
    const std::int16_t* noiseShift = m_vNoiseShift.data();
    const ChannelShifts& shifts = SharedChannelShifts();
    const unsigned char *outR = m_Out[0], *outG = m_Out[1], *outB = m_Out[2];
    const bool bgr = m_bBgr;
    const int limit = m_nLimit;

#if defined(QUELLMARK_LANES_AVX2)
    const bool wide = lanes::WideLanes();
    bool identity = true;
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            identity = identity && m_Contrast[c][v] == v;
    const WideRender wideRender{
        noiseShift, &shifts, {outR, outG, outB}, kOutZero, limit, bgr, identity, jumpA, jumpC};
#endif
    for (int x0 = 0; x0 < count; x0 += kLanes) {
#if defined(QUELLMARK_LANES_AVX2)
        // Whole groups in AVX registers; a group that needs a plain expression, and the last
        // few pixels, as below.
        if (wide) {
            x0 = RenderWide(wideRender, cb, cr, y, x0, count, lanes, out);
            if (x0 >= count)
                break;
        }
#endif
        // The noise of each pixel: its sample's entry, or the zero entry when the deciding
        // draw fails (a selection, not a branch: the outcome is a coin toss).
        int entry[kLanes];
        for (int l = 0; l < kLanes; ++l) {
            const std::uint32_t first = lanes[l] * kMultiplier + 1u;
            const std::uint32_t second = first * kMultiplier + 1u;
            entry[l] = Draw(second) <= limit ? Draw(first) : 32768;
            lanes[l] = lanes[l] * jumpA + jumpC;
        }
        const int n = std::min(kLanes, count - x0);
        // The group's pixels are gathered here and copied out together: stores through the
        // output pointer could otherwise alias every table read after them.
        unsigned char group[3 * kLanes];
        for (int l = 0; l < n; ++l) {
            const int x = x0 + l;
            unsigned char* pixel = group + 3 * l;
            const int s = noiseShift[entry[l]];
            const int kr = shifts.red[cr[x]], kb = shifts.blue[cb[x]];
            const int kg = shifts.green[cb[x]][cr[x]];
            if (std::min({s, kr, kb, kg}) == kNoShift) {
                Exact(cb, cr, y, x, entry[l], pixel);
                continue;
            }
            const int luma = std::clamp(y[x] + s, 0, 255) + kOutZero;
            const unsigned char r = outR[luma + kr], gr = outG[luma + kg], b = outB[luma + kb];
            pixel[0] = bgr ? b : r;
            pixel[1] = gr;
            pixel[2] = bgr ? r : b;
        }
        std::memcpy(out + 3 * static_cast<std::size_t>(x0), group, 3 * static_cast<std::size_t>(n));
    }
}

} // namespace JPEG
