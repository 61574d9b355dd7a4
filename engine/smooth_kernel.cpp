#include "engine/smooth_kernel.h"

#include <algorithm>
#include <cmath>

namespace JPEG::smoothing {

Kernel MakeKernel(double sigma, int radius) {
    Kernel kernel;
    kernel.sigma = sigma;
    kernel.radius = std::clamp(radius, 0, kMaxRadius);
    const int r = kernel.radius;
    const double denominator = -2.0 * sigma * sigma;
    for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) {
            kernel.weights[kernel.taps] =
                std::exp(static_cast<double>(i * i + j * j) / denominator);
            kernel.di[kernel.taps] = i;
            kernel.dj[kernel.taps] = j;
            ++kernel.taps;
        }
    }
    kernel.sw = 0.000001;
    double others = 0;
    for (int t = 0; t < kernel.taps; ++t) {
        kernel.sw += kernel.weights[t];
        if (kernel.di[t] != 0 || kernel.dj[t] != 0)
            others += kernel.weights[t];
    }
    // The centre weighs exp(0) = 1, so sw >= 1 and the Gaussian mean lies within
    // delta = 255 * (others + 0.000001) of the centre c. Both outputs, trunc(mean + 0.5)
    // and trunc(c (1 - m) + m mean + 0.5) with 0 <= m <= 1, then lie within delta (plus
    // rounding far below 1e-9) of c + 0.5, and truncate to c when delta < 0.49. That holds
    // for the spread 0.2 of busy blocks (delta < 0.004), which therefore need no sums.
    kernel.keepsValues = 255.0 * (others + 0.000001) < 0.49;

    // w(i, j) = exp((i^2 + j^2) / den) equals exp(i^2 / den) exp(j^2 / den) up to the
    // rounding of a few exponentials: a relative deviation near 1e-16, checked here against
    // a limit (1e-12) that is still nothing beside the float estimates' 1e-6.
    const int n = 2 * r + 1;
    kernel.separable = true;
    for (int t = 0; t < kernel.taps; ++t) {
        const double product =
            kernel.weights[(kernel.di[t] + r) * n + r] * kernel.weights[r * n + kernel.dj[t] + r];
        if (!(std::fabs(product - kernel.weights[t]) <= 1e-12 * kernel.weights[t]))
            kernel.separable = false;
    }
    for (int j = 0; j < n; ++j)
        kernel.g[j] = static_cast<float>(kernel.weights[r * n + j]);
    kernel.inverseSw = static_cast<float>(1.0 / kernel.sw);
    return kernel;
}

unsigned char ExactPixel(const unsigned char* input, long long W, int x, int y,
                         const Kernel& kernel, long long nk) {
    const unsigned char* p = input + y * W + x;
    const int c = p[0];
    double swv = 0;
    long long d = 0;
    for (int t = 0; t < kernel.taps; ++t) {
        const int v = p[kernel.di[t] * W + kernel.dj[t]];
        swv += kernel.weights[t] * v;
        d += static_cast<long long>(c - v) * (c - v);
    }
    const double m = static_cast<double>(nk) / (static_cast<double>(d) + 1e-15);
    if (m > 1)
        return static_cast<unsigned char>(swv / kernel.sw + 0.5);
    return static_cast<unsigned char>(c * (1 - m) + (m * swv / kernel.sw + 0.5));
}

} // namespace JPEG::smoothing
