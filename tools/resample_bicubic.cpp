// Bicubic resampling with the cubic B-spline. It approximates rather than
// interpolates: even where a target pixel falls exactly on a source pixel the
// weights are 1/6, 4/6, 1/6. The spline constant is a little above 1/6, so the
// weights of one direction add up to slightly more than 1 and a flat area keeps
// its exact value after truncation.

#include "tools/resample.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/resample_bands.h"

namespace {

constexpr double kSplineC = 0.1666666666667;
constexpr int kBytesPerPixel = 3;

// The cube of u, or 0 for a negative base.
double PositiveCube(double u) {
    return u >= 0 ? u * u * u : 0.0;
}

double Spline(double t) {
    return kSplineC * (PositiveCube(t + 2) - 4 * PositiveCube(t + 1) + 6 * PositiveCube(t) -
                       4 * PositiveCube(t - 1));
}

// Weights of the taps -1, 0, 1, 2 around a position whose fraction is `f`.
void Weights(double f, double w[4]) {
    for (int m = -1; m <= 2; ++m)
        w[m + 1] = Spline(double(m) - f);
}

// Source row r at pixel positions 1..sw, its first pixel again at 0 and its last
// pixel at sw + 1 and sw + 2, so the taps -1, sw and sw + 1 read the edge pixels.
void LoadRow(unsigned char* buffer, const unsigned char* row, int sw) {
    const std::size_t rowBytes = std::size_t(sw) * kBytesPerPixel;
    const unsigned char* last = row + rowBytes - kBytesPerPixel;
    std::memcpy(buffer, row, kBytesPerPixel);
    std::memcpy(buffer + kBytesPerPixel, row, rowBytes);
    std::memcpy(buffer + kBytesPerPixel + rowBytes, last, kBytesPerPixel);
    std::memcpy(buffer + 2 * kBytesPerPixel + rowBytes, last, kBytesPerPixel);
}

} // namespace

void ResampleBicubic(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                     unsigned char* const* dstRows, int threads) {
    if (dw < 1 || dh < 1 || sw < 2 || sh < 2)
        return;
    // A column's source position and weights are the same in every row: worked out once.
    struct Column {
        std::size_t at; // buffer byte of tap -1 (buffer position ix holds source pixel ix - 1)
        double w[4];
    };
    std::vector<Column> columns(static_cast<std::size_t>(dw));
    for (int x = 0; x < dw; ++x) {
        const double fx = double(x) * double(sw) / double(dw);
        // fx stays below sw for every 32-bit size; the limit only guards the buffer.
        const int ix = std::min(static_cast<int>(fx), sw - 1);
        Column& column = columns[static_cast<std::size_t>(x)];
        column.at = std::size_t(ix) * kBytesPerPixel;
        Weights(fx - ix, column.w);
    }
    const std::size_t bufferBytes = (std::size_t(sw) + 3) * kBytesPerPixel;
    const std::size_t rowValues = std::size_t(dw) * kBytesPerPixel;

    // The sum over the four column taps of one source row does not depend on the target
    // row, so each band works it out once per source row it needs (a ring of four) and
    // every target row only adds the four rows' sums with its row weights. The additions
    // and multiplications are the same ones, in the same order, as a pixel-by-pixel pass.
    // What a band computes depends only on the source, so a band starting anywhere gives
    // the rows a single pass would.
    const auto rows = [&](int y0, int y1) {
        std::vector<unsigned char> buffer(bufferBytes);
        std::vector<double> sums(4 * rowValues);
        int held[4] = {-1, -1, -1, -1}; // the source row whose sums each slot holds
        const auto rowSums = [&](int r, const int* needed) -> const double* {
            for (int slot = 0; slot < 4; ++slot)
                if (held[slot] == r)
                    return &sums[std::size_t(slot) * rowValues];
            int slot = 0; // a slot none of the four needed rows occupies
            while (std::find(needed, needed + 4, held[slot]) != needed + 4)
                ++slot;
            LoadRow(buffer.data(), srcRows[r], sw);
            double* out = &sums[std::size_t(slot) * rowValues];
            for (int x = 0; x < dw; ++x) {
                const Column& column = columns[static_cast<std::size_t>(x)];
                for (int c = 0; c < kBytesPerPixel; ++c) {
                    const unsigned char* p = buffer.data() + column.at + c;
                    double inner = 0;
                    for (int n = 0; n < 4; ++n)
                        inner += column.w[n] * p[n * kBytesPerPixel];
                    out[std::size_t(x) * kBytesPerPixel + c] = inner;
                }
            }
            held[slot] = r;
            return out;
        };
        int loadedRow = -1;
        const double* taps[4] = {};
        for (int y = y0; y < y1; ++y) {
            const double fy = double(y) * double(sh) / double(dh);
            const int iy = std::min(static_cast<int>(fy), sh - 1);
            const double dy = fy - iy;
            if (iy != loadedRow) {
                int needed[4];
                for (int m = 0; m < 4; ++m)
                    needed[m] = std::clamp(iy + m - 1, 0, sh - 1);
                for (int m = 0; m < 4; ++m)
                    taps[m] = rowSums(needed[m], needed);
                loadedRow = iy;
            }
            double wy[4];
            Weights(dy, wy);

            unsigned char* dst = dstRows[y];
            for (std::size_t i = 0; i < rowValues; ++i) {
                double v = 0;
                for (int m = 0; m < 4; ++m)
                    v += wy[m] * taps[m][i];
                dst[i] = v > 255 ? 255
                         : v < 0 ? 0
                                 : static_cast<unsigned char>(static_cast<int>(v));
            }
        }
    };
    tools::ForEachRowBand(dh, kResampleBand, tools::ToolThreads(threads, dh, kResampleBand), rows);
}
