// The in-block smoothing's kernels: the weights of one spread, the few a run needs, and one
// pixel computed exactly as the plain loop does.
#pragma once

namespace JPEG::smoothing {

constexpr int kMaxRadius = 3;
constexpr int kMaxTaps = (2 * kMaxRadius + 1) * (2 * kMaxRadius + 1);

// The weights of one spread in (i, j) order, rows outer: the order every sum follows.
struct Kernel {
    double sigma = -1;
    int radius = 0;
    int taps = 0;
    double weights[kMaxTaps] = {};
    int di[kMaxTaps] = {}, dj[kMaxTaps] = {};
    double sw = 0;            // 0.000001 + the weights, summed in order
    bool keepsValues = false; // every pixel provably keeps its value
    // The weights as a product w(i, j) = g[i + r] g[j + r], to far better than float's
    // precision (checked when the kernel is made), and 1 / sw, both for the estimates of
    // SmoothStackCertified.
    bool separable = false;
    float g[2 * kMaxRadius + 1] = {};
    float inverseSw = 0;
};

// The kernel of a spread and radius (clamped to 0..kMaxRadius).
Kernel MakeKernel(double sigma, int radius);

// The few kernels a run needs (one per spread: at most nine occur), made on first use.
class KernelCache {
public:
    const Kernel& Get(double sigma, int radius) {
        for (int i = 0; i < m_nCount; ++i) {
            if (m_Kernels[i].sigma == sigma && m_Kernels[i].radius == radius)
                return m_Kernels[i];
        }
        Kernel& slot = m_Kernels[m_nCount < kSlots ? m_nCount++ : kSlots - 1];
        slot = MakeKernel(sigma, radius);
        return slot;
    }

private:
    static constexpr int kSlots = 12;
    Kernel m_Kernels[kSlots];
    int m_nCount = 0;
};

// One pixel (x, y) of a plane of width W exactly as the plain loop computes it, nk being
// n^2 k^2.
unsigned char ExactPixel(const unsigned char* input, long long W, int x, int y,
                         const Kernel& kernel, long long nk);

} // namespace JPEG::smoothing
