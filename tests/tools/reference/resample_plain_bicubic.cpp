// The kernel as first written, single-threaded: the oracle of the threaded one.
// Bicubic resampling with the cubic B-spline. It approximates rather than
// interpolates: even where a target pixel falls exactly on a source pixel the
// weights are 1/6, 4/6, 1/6. The spline constant is a little above 1/6, so the
// weights of one direction add up to slightly more than 1 and a flat area keeps
// its exact value after truncation.

#include "reference/resample_plain.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

void PlainResampleBicubic(int sw, int sh, const unsigned char* const* srcRows, int dw, int dh,
                          unsigned char* const* dstRows) {
    if (dw < 1 || dh < 1 || sw < 2 || sh < 2)
        return;
    const std::size_t bufferBytes = (std::size_t(sw) + 3) * kBytesPerPixel;
    std::vector<unsigned char> storage(4 * bufferBytes);
    unsigned char* buffers[4];
    for (int m = 0; m < 4; ++m)
        buffers[m] = storage.data() + std::size_t(m) * bufferBytes;

    int loadedRow = -1;
    for (int y = 0; y < dh; ++y) {
        const double fy = double(y) * double(sh) / double(dh);
        const int iy = std::min(static_cast<int>(fy), sh - 1);
        const double dy = fy - iy;
        if (iy != loadedRow) {
            for (int m = -1; m <= 2; ++m)
                LoadRow(buffers[m + 1], srcRows[std::clamp(iy + m, 0, sh - 1)], sw);
            loadedRow = iy;
        }
        double wy[4];
        Weights(dy, wy);

        unsigned char* dst = dstRows[y];
        for (int x = 0; x < dw; ++x) {
            const double fx = double(x) * double(sw) / double(dw);
            // fx stays below sw for every 32-bit size; the limit only guards the buffer.
            const int ix = std::min(static_cast<int>(fx), sw - 1);
            const double dx = fx - ix;
            double wx[4];
            Weights(dx, wx);
            // Buffer position ix + n + 1 holds source pixel ix + n.
            const std::size_t at = std::size_t(ix) * kBytesPerPixel;
            for (int c = 0; c < kBytesPerPixel; ++c) {
                double v = 0;
                for (int m = 0; m < 4; ++m) {
                    const unsigned char* p = buffers[m] + at + c;
                    double inner = 0;
                    for (int n = 0; n < 4; ++n)
                        inner += wx[n] * p[n * kBytesPerPixel];
                    v += wy[m] * inner;
                }
                dst[std::size_t(x) * kBytesPerPixel + c] =
                    v > 255 ? 255
                    : v < 0 ? 0
                            : static_cast<unsigned char>(static_cast<int>(v));
            }
        }
    }
}
