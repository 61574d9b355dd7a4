// Both transforms are two passes of "row of eight += scalar x row of eight", which the
// compiler's generic vectors map onto whatever SIMD the target has; each lane's sum runs
// in the same order (term 0 first) as the scalar oracle in the tests.
#include "engine/block_dct.h"

#include <cstring>

namespace JPEG {

const float kDctBasis[8][8] = {
    {0.3535533845424652f, 0.3535533845424652f, 0.3535533845424652f, 0.3535533845424652f,
     0.3535533845424652f, 0.3535533845424652f, 0.3535533845424652f, 0.3535533845424652f},
    {0.49039262533187866f, 0.41573479771614075f, 0.27778512239456177f, 0.09754516184329987f,
     -0.09754516184329987f, -0.27778512239456177f, -0.41573479771614075f, -0.49039262533187866f},
    {0.4619397521018982f, 0.19134171307086945f, -0.19134171307086945f, -0.4619397521018982f,
     -0.4619397521018982f, -0.19134171307086945f, 0.19134171307086945f, 0.4619397521018982f},
    {0.41573479771614075f, -0.09754516184329987f, -0.49039262533187866f, -0.27778512239456177f,
     0.27778512239456177f, 0.49039262533187866f, 0.09754516184329987f, -0.41573479771614075f},
    {0.3535533845424652f, -0.3535533845424652f, -0.3535533845424652f, 0.3535533845424652f,
     0.3535533845424652f, -0.3535533845424652f, -0.3535533845424652f, 0.3535533845424652f},
    {0.27778512239456177f, -0.49039262533187866f, 0.09754516184329987f, 0.41573479771614075f,
     -0.41573479771614075f, -0.09754516184329987f, 0.49039262533187866f, -0.27778512239456177f},
    {0.19134171307086945f, -0.4619397521018982f, 0.4619397521018982f, -0.19134171307086945f,
     -0.19134171307086945f, 0.4619397521018982f, -0.4619397521018982f, 0.19134171307086945f},
    {0.09754516184329987f, -0.27778512239456177f, 0.41573479771614075f, -0.49039262533187866f,
     0.49039262533187866f, -0.41573479771614075f, 0.27778512239456177f, -0.09754516184329987f},
};

// Filled here, after kDctBasis above in the same file, so before anything can read it.
const DctBasisRows kDctBasisT = [] {
    DctBasisRows t{};
    for (int u = 0; u < 8; ++u)
        for (int x = 0; x < 8; ++x)
            t.values[x][u] = kDctBasis[u][x];
    return t;
}();

namespace {

using Row = float __attribute__((vector_size(32)));

// Rows move through memcpy, never as values passed or returned, whose calling convention
// would depend on the target's vector width.
inline void Load(Row& r, const float* p) {
    std::memcpy(&r, p, sizeof r);
}
inline void Store(float* p, const Row& r) {
    std::memcpy(p, &r, sizeof r);
}

// out[i][:] = sum over k of weight(i, k) rows[k][:], k from 0 up.
template <typename Weight> inline void Combine(const Row rows[8], Row out[8], Weight weight) {
    for (int i = 0; i < 8; ++i) {
        Row sum = weight(i, 0) * rows[0];
        for (int k = 1; k < 8; ++k)
            sum = sum + weight(i, k) * rows[k];
        out[i] = sum;
    }
}

} // namespace

void ForwardDct8x8(const float in[64], float out[64]) {
    Row rows[8], t[8], f[8], basisT[8];
    for (int i = 0; i < 8; ++i) {
        Load(rows[i], in + 8 * i);
        Load(basisT[i], kDctBasisT.values[i]);
    }
    // t[u][x] = sum_y C[u][y] in[y][x]
    Combine(rows, t, [](int u, int y) { return kDctBasis[u][y]; });
    // f[u][v] = sum_x t[u][x] C[v][x] = sum_x t[u][x] C^T[x][v]
    for (int u = 0; u < 8; ++u) {
        Row sum = t[u][0] * basisT[0];
        for (int x = 1; x < 8; ++x)
            sum = sum + t[u][x] * basisT[x];
        f[u] = sum;
    }
    for (int i = 0; i < 8; ++i)
        Store(out + 8 * i, f[i]);
}

void InverseDct8x8(const float in[64], float out[64]) {
    Row rows[8], t[8], x[8], basis[8];
    for (int i = 0; i < 8; ++i) {
        Load(rows[i], in + 8 * i);
        Load(basis[i], kDctBasis[i]);
    }
    // t[y][v] = sum_u C[u][y] in[u][v]
    Combine(rows, t, [](int y, int u) { return kDctBasis[u][y]; });
    // x[y][c] = sum_v t[y][v] C[v][c]
    for (int y = 0; y < 8; ++y) {
        Row sum = t[y][0] * basis[0];
        for (int v = 1; v < 8; ++v)
            sum = sum + t[y][v] * basis[v];
        x[y] = sum;
    }
    for (int i = 0; i < 8; ++i)
        Store(out + 8 * i, x[i]);
}

} // namespace JPEG
