#pragma once

// The orthonormal 8x8 DCT of JPEG in single precision, with its rounding fixed: one table of
// basis values written out as constants (no libm), the products summed in one stated order
// and no contraction into fused multiply-adds, so every machine and every vector width gives
// the same bits. Blocks are 64 floats, row-major (row y, column x / row u, column v).

namespace JPEG {

// The basis: kDctBasis[u][x] = c(u)/2 cos((2x + 1) u pi / 16), c(0) = 1/sqrt(2), c(u) = 1.
extern const float kDctBasis[8][8];
// The same transposed, kDctBasisT.values[x][u] = kDctBasis[u][x], as rows a vector loads.
struct DctBasisRows {
    float values[8][8];
};
extern const DctBasisRows kDctBasisT;

// out = C in C^T: out[u][v] = sum over y, then x, of C[u][y] in[y][x] C[v][x].
void ForwardDct8x8(const float in[64], float out[64]);
// out = C^T in C, the exact inverse in real arithmetic.
void InverseDct8x8(const float in[64], float out[64]);

} // namespace JPEG
