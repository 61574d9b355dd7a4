// The faithful step as it was first written, kept as the oracle of the fast one: one band
// after another on the calling thread, each read from the picture into float planes of Y, Cb
// and Cr with its margin, its luma projected, its chroma guided by that luma and projected,
// and written back. The fast step must give the same bytes.
#include "reference/plain_faithful_step.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/block_dct.h"
#include "imaging/image.h"

namespace reference {

// The transforms one float at a time, each sum in its stated order.
void PlainForwardDct(const float in[64], float out[64]) {
    float t[64];
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x) {
            float sum = JPEG::kDctBasis[u][0] * in[x];
            for (int y = 1; y < 8; ++y)
                sum = sum + JPEG::kDctBasis[u][y] * in[8 * y + x];
            t[8 * u + x] = sum;
        }
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v) {
            float sum = t[8 * u] * JPEG::kDctBasis[v][0];
            for (int x = 1; x < 8; ++x)
                sum = sum + t[8 * u + x] * JPEG::kDctBasis[v][x];
            out[8 * u + v] = sum;
        }
}

void PlainInverseDct(const float in[64], float out[64]) {
    float t[64];
    for (int y = 0; y < 8; ++y)
        for (int v = 0; v < 8; ++v) {
            float sum = JPEG::kDctBasis[0][y] * in[v];
            for (int u = 1; u < 8; ++u)
                sum = sum + JPEG::kDctBasis[u][y] * in[8 * u + v];
            t[8 * y + v] = sum;
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            float sum = t[8 * y] * JPEG::kDctBasis[0][x];
            for (int v = 1; v < 8; ++v)
                sum = sum + t[8 * y + v] * JPEG::kDctBasis[v][x];
            out[8 * y + x] = sum;
        }
}

namespace {

using JPEG::ComponentCoefficients;
using JPEG::FaithfulOptions;
using JPEG::FileCoefficients;

constexpr int kBandMcuRows = 8;

// Memory a band reuses, left uninitialised: every value is written before it is read.
template <typename T> class Scratch {
public:
    T* Get(std::size_t n) {
        if (n > m_nSize) {
            m_pValues.reset(new T[n]);
            m_nSize = n;
        }
        return m_pValues.get();
    }

private:
    std::unique_ptr<T[]> m_pValues;
    std::size_t m_nSize = 0;
};

struct Job {
    const unsigned char* const* lines; // the picture's lines as the repair left them, top first
    rastra::Image* picture;
    const FileCoefficients* file;
    // Half-widths for the luma ([0]) and the chroma ([1]) per coefficient (natural order):
    // for coefficients the file holds as 0, and for the others towards zero (in a busy block:
    // halfBusyToward) and away from it.
    float halfZero[2][64];
    float halfToward[2][64];
    float halfBusyToward[2][64];
    float halfAway[2][64];
    float halfIntervalSmooth; // for DC, (0,1) and (1,0) of smooth blocks; negative: none
    int busyCoefficients;     // AC coefficients other than 0 that make a block busy; 0: none
    int guidedRadius;
    float guidedEpsilon;
    int redOffset; // byte of red inside a pixel: 0 for RGB, 2 for BGR
    int mcuCol0, mcuCol1;
    int marginColumns; // MCUs of margin left and right of a band
    int marginRows;    // and above and below it
};

// Float planes over a band and its margin: MCU (mcuCol, mcuRow) of the file starts at
// sample ((mcuCol - firstMcuCol) x MCU width, (mcuRow - firstMcuRow) x MCU height).
struct BandPlanes {
    int width = 0, height = 0;
    int firstMcuCol = 0, firstMcuRow = 0;
    float* values = nullptr; // Y, then Cb, then Cr
    float* Plane(int p) { return values + static_cast<std::size_t>(p) * width * height; }
};

void ReadBand(const Job& job, BandPlanes& planes, Scratch<float>& rgb) {
    const int w = job.picture->m_nWidth, h = job.picture->m_nHeight;
    const int left = planes.firstMcuCol * job.file->McuWidth();
    const int top = planes.firstMcuRow * job.file->McuHeight();
    const int r = job.redOffset, b = 2 - job.redOffset;
    const int n = planes.width;
    float* red = rgb.Get(3 * static_cast<std::size_t>(n));
    float* green = red + n;
    float* blue = green + n;
    float* Y = planes.Plane(0);
    float* Cb = planes.Plane(1);
    float* Cr = planes.Plane(2);
    for (int j = 0; j < planes.height; ++j) {
        const unsigned char* line = job.lines[std::clamp(top + j, 0, h - 1)];
        for (int i = 0; i < n; ++i) {
            const unsigned char* p = line + 3 * std::clamp(left + i, 0, w - 1);
            red[i] = p[r];
            green[i] = p[1];
            blue[i] = p[b];
        }
        const std::size_t row = static_cast<std::size_t>(j) * n;
        float* y = Y + row;
        float* cb = Cb + row;
        float* cr = Cr + row;
        for (int i = 0; i < n; ++i) {
            y[i] = 0.29900f * red[i] + 0.58700f * green[i] + 0.11400f * blue[i];
            cb[i] = -0.16874f * red[i] - 0.33126f * green[i] + 0.50000f * blue[i] + 128.0f;
            cr[i] = 0.50000f * red[i] - 0.41869f * green[i] - 0.08131f * blue[i] + 128.0f;
        }
    }
}

// Round half up, then clip: below 0 (or not a number) gives 0, from 255 on 255.
inline float Level(float v) {
    const float rounded = v + 0.5f;
    const float low = rounded > 0.0f ? rounded : 0.0f;
    return low < 255.0f ? low : 255.0f;
}

// Writes the MCU rows row0 .. row1-1 and columns job.mcuCol0 .. mcuCol1-1 that lie in the
// picture.
void WriteBand(const Job& job, BandPlanes& planes, int row0, int row1, Scratch<std::int32_t>& rgb) {
    rastra::Image& picture = *job.picture;
    const FileCoefficients& file = *job.file;
    const int r = job.redOffset, b = 2 - job.redOffset;
    const float* Y = planes.Plane(0);
    const float* Cb = planes.Plane(1);
    const float* Cr = planes.Plane(2);
    const int top = row0 * file.McuHeight();
    const int bottom = std::min(row1 * file.McuHeight(), picture.m_nHeight);
    const int left = job.mcuCol0 * file.McuWidth();
    const int right = std::min(job.mcuCol1 * file.McuWidth(), picture.m_nWidth);
    const int i0 = left - planes.firstMcuCol * file.McuWidth();
    const int j0 = top - planes.firstMcuRow * file.McuHeight();
    const int n = right - left;
    std::int32_t* red = rgb.Get(3 * static_cast<std::size_t>(planes.width));
    std::int32_t* green = red + n;
    std::int32_t* blue = green + n;
    for (int y = top; y < bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(j0 + y - top) * planes.width + i0;
        const float* luma = Y + row;
        const float* cb = Cb + row;
        const float* cr = Cr + row;
        for (int i = 0; i < n; ++i) {
            const float db = cb[i] - 128.0f, dr = cr[i] - 128.0f;
            red[i] = static_cast<std::int32_t>(Level(luma[i] + 1.40200f * dr));
            green[i] = static_cast<std::int32_t>(Level(luma[i] - 0.34414f * db - 0.71414f * dr));
            blue[i] = static_cast<std::int32_t>(Level(luma[i] + 1.77200f * db));
        }
        unsigned char* line = picture.LineFromTop(y) + 3 * left;
        for (int i = 0; i < n; ++i) {
            line[3 * i + r] = static_cast<unsigned char>(red[i]);
            line[3 * i + 1] = static_cast<unsigned char>(green[i]);
            line[3 * i + b] = static_cast<unsigned char>(blue[i]);
        }
    }
}

// The mean of each sample's group of pixels, less the level shift.
template <int XG, int YG>
void GroupMeans(const float* plane, int width, int x0, int y0, float samples[64]) {
    constexpr float share = 1.0f / static_cast<float>(XG * YG);
    for (int v = 0; v < 8; ++v) {
        const float* rows[YG];
        for (int gy = 0; gy < YG; ++gy)
            rows[gy] = plane + static_cast<std::size_t>(y0 + v * YG + gy) * width + x0;
        for (int u = 0; u < 8; ++u) {
            float sum = 0.0f;
            for (int gy = 0; gy < YG; ++gy)
                for (int gx = 0; gx < XG; ++gx)
                    sum += rows[gy][u * XG + gx];
            samples[8 * v + u] = sum * share - 128.0f;
        }
    }
}

template <int XG, int YG>
void Spread(float* plane, int width, int x0, int y0, const float change[64]) {
    for (int v = 0; v < 8; ++v)
        for (int gy = 0; gy < YG; ++gy) {
            float* p = plane + static_cast<std::size_t>(y0 + v * YG + gy) * width + x0;
            for (int u = 0; u < 8; ++u)
                for (int gx = 0; gx < XG; ++gx)
                    p[u * XG + gx] += change[8 * v + u];
        }
}

// Whether the block holds no AC coefficient but (0,1) and (1,0).
bool Smooth(const std::int16_t coefficients[64]) {
    for (int k = 1; k < 64; ++k)
        if (k != 1 && k != 8 && coefficients[k] != 0)
            return false;
    return true;
}

// Whether the block holds at least n AC coefficients other than 0.
bool Busy(const std::int16_t coefficients[64], int n) {
    int held = 0;
    for (int k = 1; k < 64; ++k)
        held += coefficients[k] != 0;
    return held >= n;
}

// Clamps each coefficient into its interval; the change, and whether there is any. The
// half-widths: for coefficients held as 0, and for the others towards zero (in a busy
// block: halfBusyToward) and away from it; halfSmooth: for DC, (0,1) and (1,0) of a smooth
// block, negative: none; busy: the AC coefficients other than 0 that make a block busy.
bool Clamp(const float transformed[64], const std::int16_t coefficients[64],
           const float quantisation[64], const float halfZero[64], const float halfToward[64],
           const float halfBusyToward[64], const float halfAway[64], float halfSmooth, int busy,
           float change[64]) {
    int changed = 0;
    const bool smooth = halfSmooth >= 0.0f && Smooth(coefficients);
    const float* toward =
        !smooth && busy > 0 && Busy(coefficients, busy) ? halfBusyToward : halfToward;
    for (int k = 0; k < 64; ++k) {
        const float centre = static_cast<float>(coefficients[k]);
        float down = halfZero[k], up = halfZero[k];
        if (coefficients[k] > 0) {
            down = toward[k];
            up = halfAway[k];
        } else if (coefficients[k] < 0) {
            down = halfAway[k];
            up = toward[k];
        }
        if (smooth && (k == 0 || k == 1 || k == 8))
            down = up = halfSmooth;
        const float low = (centre - down) * quantisation[k];
        const float high = (centre + up) * quantisation[k];
        const float f = transformed[k];
        const float raised = f < low ? low : f;
        const float clamped = raised > high ? high : raised;
        change[k] = clamped - f;
        changed |= clamped != f;
    }
    return changed != 0;
}

// Clamps the blocks of component c in MCU rows row0 .. row1-1 (of the file) that lie in
// the planes and in the file, and spreads their change over the plane.
template <int XG, int YG>
void ProjectBlocks(const Job& job, const ComponentCoefficients& c, int table, BandPlanes& planes,
                   float* plane, int row0, int row1) {
    const FileCoefficients& file = *job.file;
    const int blocksPerMcuAcross = file.McuWidth() / XG / 8;
    const int blocksPerMcuDown = file.McuHeight() / YG / 8;
    const int width = planes.width;
    const int blocksAcross = width / XG / 8;
    float quantisation[64];
    for (int k = 0; k < 64; ++k)
        quantisation[k] = static_cast<float>(c.Quantisation[k]);
    std::int16_t coefficients[64];
    float samples[64], transformed[64], change[64];
    for (int blockRow = row0 * blocksPerMcuDown; blockRow < row1 * blocksPerMcuDown; ++blockRow) {
        if (blockRow < 0 || blockRow >= c.HeightInBlocks)
            continue;
        const int bj = blockRow - planes.firstMcuRow * blocksPerMcuDown;
        for (int bi = 0; bi < blocksAcross; ++bi) {
            const int blockColumn = planes.firstMcuCol * blocksPerMcuAcross + bi;
            if (blockColumn < 0 || blockColumn >= c.WidthInBlocks)
                continue;
            const int x0 = bi * 8 * XG, y0 = bj * 8 * YG;
            GroupMeans<XG, YG>(plane, width, x0, y0, samples);
            PlainForwardDct(samples, transformed);
            c.Block(blockColumn, blockRow, coefficients);
            if (!Clamp(transformed, coefficients, quantisation, job.halfZero[table],
                       job.halfToward[table], job.halfBusyToward[table], job.halfAway[table],
                       job.halfIntervalSmooth, job.busyCoefficients, change))
                continue;
            PlainInverseDct(change, samples);
            Spread<XG, YG>(plane, width, x0, y0, samples);
        }
    }
}

// table: 0 for the luma, 1 for the chroma.
void ProjectComponent(const Job& job, const ComponentCoefficients& c, int table, BandPlanes& planes,
                      float* plane, int row0, int row1) {
    switch (c.XGroup * 8 + c.YGroup) {
    case 9:
        return ProjectBlocks<1, 1>(job, c, table, planes, plane, row0, row1);
    case 17:
        return ProjectBlocks<2, 1>(job, c, table, planes, plane, row0, row1);
    case 18:
        return ProjectBlocks<2, 2>(job, c, table, planes, plane, row0, row1);
    case 10:
        return ProjectBlocks<1, 2>(job, c, table, planes, plane, row0, row1);
    case 33:
        return ProjectBlocks<4, 1>(job, c, table, planes, plane, row0, row1);
    case 34:
        return ProjectBlocks<4, 2>(job, c, table, planes, plane, row0, row1);
    case 12:
        return ProjectBlocks<1, 4>(job, c, table, planes, plane, row0, row1);
    case 20:
        return ProjectBlocks<2, 4>(job, c, table, planes, plane, row0, row1);
    case 36:
        return ProjectBlocks<4, 4>(job, c, table, planes, plane, row0, row1);
    default:
        return ProjectBlocks<3, 1>(job, c, table, planes, plane, row0,
                                   row1); // not reached: Set refuses 3
    }
}

// out = the mean over the (2r + 1)^2 window of in, the window cut to the plane at its
// borders. Running sums, column sums first, each in a fixed order: values are centred
// near 0, so the float sums lose nothing that matters against the filter's regulariser.
void BoxMean(const float* in, float* out, float* column, int width, int height, int r) {
    std::fill(column, column + width, 0.0f);
    for (int k = 0; k <= std::min(r, height - 1); ++k) {
        const float* p = in + static_cast<std::size_t>(k) * width;
        for (int x = 0; x < width; ++x)
            column[x] += p[x];
    }
    for (int y = 0; y < height; ++y) {
        if (y > 0) {
            if (y + r < height) {
                const float* p = in + static_cast<std::size_t>(y + r) * width;
                for (int x = 0; x < width; ++x)
                    column[x] += p[x];
            }
            if (y - r - 1 >= 0) {
                const float* p = in + static_cast<std::size_t>(y - r - 1) * width;
                for (int x = 0; x < width; ++x)
                    column[x] -= p[x];
            }
        }
        const float rows = static_cast<float>(std::min(height - 1, y + r) - std::max(0, y - r) + 1);
        float* o = out + static_cast<std::size_t>(y) * width;
        // Inside, each window holds 2r + 1 columns, summed left to right; at the borders
        // the windows are cut.
        const int inner0 = std::min(r, width), inner1 = std::max(inner0, width - r);
        if (inner1 > inner0) {
            const float scale = 1.0f / (rows * static_cast<float>(2 * r + 1));
            for (int x = inner0; x < inner1; ++x)
                o[x] = column[x - r];
            for (int k = 1; k <= 2 * r; ++k)
                for (int x = inner0; x < inner1; ++x)
                    o[x] += column[x - r + k];
            for (int x = inner0; x < inner1; ++x)
                o[x] *= scale;
        }
        for (int x = 0; x < width; ++x) {
            if (x == inner0 && inner1 > inner0)
                x = inner1;
            if (x >= width)
                break;
            const int x0 = std::max(0, x - r), x1 = std::min(width - 1, x + r);
            float sum = column[x0];
            for (int k = x0 + 1; k <= x1; ++k)
                sum += column[k];
            o[x] = sum / (rows * static_cast<float>(x1 - x0 + 1));
        }
    }
}

// He and Sun's fast guided filter of the chroma plane p by the luma plane I, at the
// chroma's own resolution: both are averaged over the chroma's groups, the local linear
// fit p = a I + b is made there over windows of radius r, and its coefficients, spread
// back to the pixels by linear interpolation between group centres, are applied to the
// full-resolution luma.
template <int XG, int YG>
void GuidedChroma(const float* guide, float* p, int width, int height, int r, float epsilon,
                  Scratch<float>& work, Scratch<int>& indices) {
    const int lw = width / XG, lh = height / YG;
    const std::size_t n = static_cast<std::size_t>(lw) * lh;
    float* lowI =
        work.Get(7 * n + static_cast<std::size_t>(lw) + 5 * static_cast<std::size_t>(width));
    float* lowP = lowI + n;
    float* meanI = lowP + n;
    float* meanP = meanI + n;
    float* a = meanP + n;
    float* b = a + n;
    float* product = b + n;
    float* column = product + n;
    constexpr float share = 1.0f / static_cast<float>(XG * YG);
    for (int j = 0; j < lh; ++j)
        for (int i = 0; i < lw; ++i) {
            float si = 0.0f, sp = 0.0f;
            for (int gy = 0; gy < YG; ++gy)
                for (int gx = 0; gx < XG; ++gx) {
                    const std::size_t at =
                        static_cast<std::size_t>(j * YG + gy) * width + i * XG + gx;
                    si += guide[at];
                    sp += p[at];
                }
            lowI[static_cast<std::size_t>(j) * lw + i] = si * share - 128.0f;
            lowP[static_cast<std::size_t>(j) * lw + i] = sp * share - 128.0f;
        }
    BoxMean(lowI, meanI, column, lw, lh, r);
    BoxMean(lowP, meanP, column, lw, lh, r);
    for (std::size_t i = 0; i < n; ++i)
        product[i] = lowI[i] * lowI[i];
    BoxMean(product, a, column, lw, lh, r); // mean of I^2
    for (std::size_t i = 0; i < n; ++i)
        product[i] = lowI[i] * lowP[i];
    BoxMean(product, b, column, lw, lh, r); // mean of I p
    for (std::size_t i = 0; i < n; ++i) {
        const float variance = a[i] - meanI[i] * meanI[i];
        const float covariance = b[i] - meanI[i] * meanP[i];
        const float slope = covariance / (variance + epsilon);
        a[i] = slope;
        b[i] = meanP[i] - slope * meanI[i];
    }
    BoxMean(a, lowI, column, lw, lh, r); // mean of a
    BoxMean(b, lowP, column, lw, lh, r); // mean of b
    // Pixel x lies at (x + 1/2) / XG - 1/2 in samples: between two sample centres, with
    // weights fixed by its place in its group; beyond the first and last centres, the edge
    // sample's coefficients. Rows are interpolated across first, then down.
    int* left = indices.Get(2 * static_cast<std::size_t>(width));
    int* right = left + width;
    float* weight = column + lw;
    for (int x = 0; x < width; ++x) {
        const float fx = (static_cast<float>(x) + 0.5f) / XG - 0.5f;
        left[x] = std::clamp(static_cast<int>(std::floor(fx)), 0, lw - 1);
        right[x] = std::min(left[x] + 1, lw - 1);
        weight[x] = std::clamp(fx - static_cast<float>(left[x]), 0.0f, 1.0f);
    }
    // The across-interpolated rows of a and b (a's row, then b's), kept for the two sample
    // rows in use: an even row in one slot, an odd one in the other. The rows in use only
    // move down, so each is made once.
    float* across = weight + width;
    int slotRow[2] = {-1, -1};
    const auto acrossRow = [&](int j) -> const float* {
        float* ra = across + static_cast<std::size_t>(j & 1) * 2 * width;
        if (slotRow[j & 1] != j) {
            const float* sa = lowI + static_cast<std::size_t>(j) * lw;
            const float* sb = lowP + static_cast<std::size_t>(j) * lw;
            float* rb = ra + width;
            for (int x = 0; x < width; ++x) {
                ra[x] = sa[left[x]] * (1.0f - weight[x]) + sa[right[x]] * weight[x];
                rb[x] = sb[left[x]] * (1.0f - weight[x]) + sb[right[x]] * weight[x];
            }
            slotRow[j & 1] = j;
        }
        return ra;
    };
    for (int y = 0; y < height; ++y) {
        const float fy = (static_cast<float>(y) + 0.5f) / YG - 0.5f;
        const int j0 = std::clamp(static_cast<int>(std::floor(fy)), 0, lh - 1);
        const int j1 = std::min(j0 + 1, lh - 1);
        const float wy = std::clamp(fy - static_cast<float>(j0), 0.0f, 1.0f);
        const float* a0 = acrossRow(j0);
        const float* a1 = acrossRow(j1);
        const float* b0 = a0 + width;
        const float* b1 = a1 + width;
        const float* g = guide + static_cast<std::size_t>(y) * width;
        float* out = p + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const float sa = a0[x] * (1.0f - wy) + a1[x] * wy;
            const float sb = b0[x] * (1.0f - wy) + b1[x] * wy;
            out[x] = sa * (g[x] - 128.0f) + sb + 128.0f;
        }
    }
}

void GuidedChroma(const ComponentCoefficients& c, const float* guide, float* p, int width,
                  int height, int r, float epsilon, Scratch<float>& work, Scratch<int>& indices) {
    switch (c.XGroup * 8 + c.YGroup) {
    case 9:
        return GuidedChroma<1, 1>(guide, p, width, height, r, epsilon, work, indices);
    case 17:
        return GuidedChroma<2, 1>(guide, p, width, height, r, epsilon, work, indices);
    case 18:
        return GuidedChroma<2, 2>(guide, p, width, height, r, epsilon, work, indices);
    case 10:
        return GuidedChroma<1, 2>(guide, p, width, height, r, epsilon, work, indices);
    case 33:
        return GuidedChroma<4, 1>(guide, p, width, height, r, epsilon, work, indices);
    default:
        return; // other groupings keep the repair's chroma
    }
}

// The buffers reused from band to band.
struct BandScratch {
    Scratch<float> planes, rgb, work;
    Scratch<std::int32_t> levels;
    Scratch<int> indices;
};

void ProjectBand(const Job& job, int row0, int row1, BandScratch& scratch) {
    const FileCoefficients& file = *job.file;
    BandPlanes planes;
    const bool guided = file.Components() == 3 && job.guidedRadius > 0;
    const int margin = guided ? job.marginRows : 0;
    const int marginColumns = guided ? job.marginColumns : 0;
    planes.firstMcuCol = job.mcuCol0 - marginColumns;
    planes.firstMcuRow = row0 - margin;
    planes.width = (job.mcuCol1 - job.mcuCol0 + 2 * marginColumns) * file.McuWidth();
    planes.height = (row1 - row0 + 2 * margin) * file.McuHeight();
    planes.values = scratch.planes.Get(static_cast<std::size_t>(3) * planes.width * planes.height);
    ReadBand(job, planes, scratch.rgb);
    ProjectComponent(job, file.Component(0), 0, planes, planes.Plane(0), row0 - margin,
                     row1 + margin);
    if (file.Components() == 3) {
        for (int i = 1; i < 3; ++i) {
            if (guided)
                GuidedChroma(file.Component(i), planes.Plane(0), planes.Plane(i), planes.width,
                             planes.height, job.guidedRadius, job.guidedEpsilon, scratch.work,
                             scratch.indices);
            ProjectComponent(job, file.Component(i), 1, planes, planes.Plane(i), row0, row1);
        }
    }
    WriteBand(job, planes, row0, row1, scratch.levels);
}

} // namespace

bool PlainFaithfulStepRect(rastra::Image& picture, const FileCoefficients& file,
                           const FaithfulOptions& options, int x0, int y0, int x1, int y1) {
    if (!picture.IsValid() || file.Components() == 0 || picture.m_nWidth != file.Width() ||
        picture.m_nHeight != file.Height() || picture.m_nSampleType != rastra::st8 ||
        (picture.m_nFormat != rastra::ifRGB && picture.m_nFormat != rastra::ifBGR))
        return false;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, picture.m_nWidth - 1);
    y1 = std::min(y1, picture.m_nHeight - 1);
    if (x0 > x1 || y0 > y1)
        return true;
    const int row0 = y0 / file.McuHeight(), row1 = y1 / file.McuHeight() + 1;
    const int radius = std::clamp(options.GuidedRadius, 0, 16);
    // A guided pixel reads the fit's coefficients of the two nearest chroma rows, each the
    // mean over 2r + 1 rows of fits made over 2r + 1 rows of samples: 3r + 1 samples of up
    // to four pixels, and one pixel for the interpolation. That much in whole MCUs of
    // margin (those beyond the picture repeat its edge), so a band's result does not
    // depend on where the bands are cut.
    int groupX = 1, groupY = 1;
    for (int i = 1; i < file.Components(); ++i) {
        groupX = std::max(groupX, file.Component(i).XGroup);
        groupY = std::max(groupY, file.Component(i).YGroup);
    }
    const int reachX = (3 * radius + 1) * groupX + 1, reachY = (3 * radius + 1) * groupY + 1;
    const int marginColumns = radius == 0 ? 0 : (reachX + file.McuWidth() - 1) / file.McuWidth();
    const int marginRows = radius == 0 ? 0 : (reachY + file.McuHeight() - 1) / file.McuHeight();
    // Bands fixed by the picture alone.
    const int bands = (row1 - row0 + kBandMcuRows - 1) / kBandMcuRows;
    // A band writes only its own lines, but reads those of its neighbours within its
    // margin: the lines that near a boundary between two bands are read from a copy made
    // before any band starts, every other line from the picture itself (only its own band
    // reads it).
    std::vector<const unsigned char*> lines(static_cast<std::size_t>(picture.m_nHeight));
    for (int y = 0; y < picture.m_nHeight; ++y)
        lines[static_cast<std::size_t>(y)] = picture.LineFromTop(y);
    const std::size_t stride = static_cast<std::size_t>(picture.m_nWidth) * 3;
    const int reach = marginRows * file.McuHeight();
    std::vector<int> copied;
    for (int band = 1; band < bands && reach > 0; ++band) {
        const int boundary = (row0 + band * kBandMcuRows) * file.McuHeight();
        for (int y = std::max(0, boundary - reach);
             y < std::min(picture.m_nHeight, boundary + reach); ++y)
            if (copied.empty() || copied.back() < y)
                copied.push_back(y);
    }
    std::unique_ptr<unsigned char[]> copies(new unsigned char[stride * copied.size() + 1]);
    for (std::size_t i = 0; i < copied.size(); ++i) {
        unsigned char* copy = copies.get() + stride * i;
        std::memcpy(copy, picture.LineFromTop(copied[i]), stride);
        lines[static_cast<std::size_t>(copied[i])] = copy;
    }
    Job job{lines.data(),
            &picture,
            &file,
            {},
            {},
            {},
            {},
            options.IntervalSmooth < 0
                ? -1.0f
                : static_cast<float>(std::clamp(options.IntervalSmooth, 0.0, 1.0) / 2.0),
            std::clamp(options.BusyCoefficients, 0, 64),
            radius,
            static_cast<float>(std::max(options.GuidedEpsilon, 1e-3)),
            picture.m_nFormat == rastra::ifRGB ? 0 : 2,
            x0 / file.McuWidth(),
            x1 / file.McuWidth() + 1,
            marginColumns,
            marginRows};
    // The widths: the chroma's all IntervalNonZero, the luma's as given per coefficient.
    const double nonZero = std::clamp(
        options.IntervalNonZero < 0 ? options.Interval : options.IntervalNonZero, 0.0, 1.0);
    for (int table = 0; table < 2; ++table)
        for (std::size_t k = 0; k < 64; ++k) {
            double toward = nonZero, busyToward = nonZero, away = nonZero;
            if (table == 0) {
                if (options.LumaTowardZero[k] >= 0)
                    toward = std::min(options.LumaTowardZero[k], 1.0);
                busyToward = toward;
                if (options.BusyLumaTowardZero[k] >= 0)
                    busyToward = std::min(options.BusyLumaTowardZero[k], 1.0);
                if (options.LumaAwayFromZero[k] >= 0)
                    away = std::min(options.LumaAwayFromZero[k], 1.0);
            }
            job.halfZero[table][k] =
                static_cast<float>(std::clamp(options.Interval, 0.0, 1.0) / 2.0);
            job.halfToward[table][k] = static_cast<float>(toward / 2.0);
            job.halfBusyToward[table][k] = static_cast<float>(busyToward / 2.0);
            job.halfAway[table][k] = static_cast<float>(away / 2.0);
        }
    BandScratch scratch;
    for (int band = 0; band < bands; ++band) {
        const int first = row0 + band * kBandMcuRows;
        ProjectBand(job, first, std::min(row1, first + kBandMcuRows), scratch);
    }
    return true;
}

bool PlainFaithfulStep(rastra::Image& picture, const FileCoefficients& file,
                       const FaithfulOptions& options) {
    return PlainFaithfulStepRect(picture, file, options, 0, 0, picture.m_nWidth - 1,
                                 picture.m_nHeight - 1);
}

} // namespace reference
