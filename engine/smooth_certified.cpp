#include "engine/smooth_certified.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/lanes.h"

namespace JPEG::smoothing {

namespace {

// How far SmoothStackCertified's estimate of a value before truncation may be from the
// plain one: more than ten times the bound worked out there.
constexpr float kCertifiedMargin = 1.0f / 256;

// The window rows of SmoothStackCertified as floats and their squares: sixteen bytes from
// the window's first column of each row (the 8 + 2R it needs, inside the border).
using WindowRows = float (*)[16];
inline void LoadWindow(const unsigned char* window, long long W, int span, WindowRows values,
                       WindowRows squares) {
    for (int y = 0; y < span; ++y) {
        const unsigned char* p = window + y * W;
        lanes::F32x8 left, right;
        lanes::Load8Float(p, left);
        lanes::Load8Float(p + 8, right);
        std::memcpy(values[y], &left, sizeof left);
        std::memcpy(values[y] + 8, &right, sizeof right);
        left *= left;
        right *= right;
        std::memcpy(squares[y], &left, sizeof left);
        std::memcpy(squares[y] + 8, &right, sizeof right);
    }
}

#if defined(QUELLMARK_LANES_AVX2)
// The same with AVX2's widening of bytes, and the rows of eight truncated values (0..255)
// narrowed to bytes and stored. Functions of their own: the lanes' generic conversions
// would be done element by element.
__attribute__((target("avx2"))) void LoadWindowAvx2(const unsigned char* window, long long W,
                                                    int span, WindowRows values,
                                                    WindowRows squares) {
    for (int y = 0; y < span; ++y) {
        const unsigned char* p = window + y * W;
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m256 left = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes));
        const __m256 right = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)));
        _mm256_store_ps(values[y], left);
        _mm256_store_ps(values[y] + 8, right);
        _mm256_store_ps(squares[y], _mm256_mul_ps(left, left));
        _mm256_store_ps(squares[y] + 8, _mm256_mul_ps(right, right));
    }
}

__attribute__((target("avx2"))) void StoreRowsAvx2(const std::int32_t (*results)[8],
                                                   unsigned char* output, long long W, int rows) {
    for (int y = 0; y < rows; ++y) {
        const __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(results[y]));
        const __m128i words =
            _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(output + y * W),
                         _mm_packus_epi16(words, words));
    }
}
#endif

// A column of 1..kMaxStack whole 8 x 8 blocks that share a separable kernel, with n^2 k^2
// below 2^24, their window inside the plane. Each value the plain loop truncates,
// trunc(mean + 0.5) or trunc(c (1 - m) + m mean + 0.5), is first estimated in float, eight
// pixels at a time. The row sums of the window (8 b + 2R rows for b blocks) are formed once
// for the whole column, so blocks stacked in it share the 2R rows their windows overlap in.
// - d from float box sums of v and v^2, rows then columns (the column sums of each output
//   row from the last by adding the new row and taking off the old), and
//   n^2 c^2 - 2 c s1 + s2: every term, partial sum and product is an integer of magnitude
//   below 2^24 (n <= 7, v <= 255), so all of it is exact. For integers the plain test
//   m = nk / (d + 1e-15) > 1 means nk > d: d + 1e-15 rounds to d or just above it, which
//   moves the quotient by far less than its distance from 1 when nk != d, and never above
//   1 when nk <= d. nk is exact in float as well, so the lanes take the same branch as the
//   plain loop.
// - the Gaussian sum from the separable weights, rows then columns, each pass folded on
//   the kernel's symmetry (g_j = g_{2R-j} exactly): g_R x_R + g_0 (x_0 + x_2R) + ... +
//   g_{R-1} (x_{R-1} + x_{R+1}), left to right. In the row pass the pair sums of integers
//   are exact; in the column pass they add two non-negative row sums, one rounding. So an
//   elementary term g_i g_j v passes through at most 2R + 5 <= 11 float roundings: the two
//   weights' own, the two products, the column pass's pair sum and at most R additions in
//   each pass. All terms are non-negative, so the sum is within 11 x 2^-24 of the exact
//   sum of g_i g_j v relatively; the kernel check puts that within 1e-12 of the plain
//   weights' sum, which the plain double sum matches to 1e-14. (A weight or product below
//   float's normal range adds at most 2^-149 per rounding instead: nothing here.) Times
//   1 / sw, itself rounded to float, the mean is within 13 x 2^-24 relatively, so 2.0e-4
//   absolutely, of the plain mean (below 255).
// - m = nk / d (d >= nk wherever the blend is taken; d = 0 only with nk = 0, m = 0) is
//   within 2^-24 relatively; the blend c + m (mean - c), + 0.5 and the two margins are five
//   roundings of values below 256 (2^-17 each), and with m's error times |mean - c| <= 255
//   they add below 6e-5.
// The estimate is thus within 2.6e-4 of the plain double value. When the estimate minus
// and plus kCertifiedMargin truncate to the same integer, so does the plain value; the
// other pixels (a few in a thousand, whose value lies near an integer) are computed by
// ExactPixel.
template <int R, bool kWide>
[[gnu::always_inline]] inline void
SmoothStackCertifiedBody(const unsigned char* input, unsigned char* output, long long W,
                         int originX, int originY, int blocks, const Kernel& kernel, int strength) {
    using lanes::F32x4;
    using lanes::F32x8;
    using lanes::I32x4;
    using lanes::I32x8;
    constexpr int n = 2 * R + 1;
    constexpr int kMaxRows = 8 * kMaxStack;
    const int rows = 8 * blocks;
    const int span = rows + 2 * R;
    // The window as floats, and their squares: sixteen bytes from column -R of each row
    // (the 8 + 2R the window needs, inside the border). Written in full before any is read
    // back at an offset, so that no read waits for a write still on its way.
    alignas(32) float values[kMaxRows + 2 * R][16], squares[kMaxRows + 2 * R][16];
    const unsigned char* window = input + (originY - R) * W + (originX - R);
#if defined(QUELLMARK_LANES_AVX2)
    if constexpr (kWide)
        LoadWindowAvx2(window, W, span, values, squares);
    else
#endif
        LoadWindow(window, W, span, values, squares);
    const float* g = kernel.g;
    F32x8 gauss[kMaxRows + 2 * R], box1[kMaxRows + 2 * R], box2[kMaxRows + 2 * R];
    for (int y = 0; y < span; ++y) {
        F32x8 centre, centre2;
        lanes::LoadFloats(values[y] + R, centre);
        lanes::LoadFloats(squares[y] + R, centre2);
        F32x8 sum = g[R] * centre, s1 = centre, s2 = centre2;
        for (int j = 0; j < R; ++j) {
            F32x8 a, b, a2, b2;
            lanes::LoadFloats(values[y] + j, a);
            lanes::LoadFloats(values[y] + 2 * R - j, b);
            lanes::LoadFloats(squares[y] + j, a2);
            lanes::LoadFloats(squares[y] + 2 * R - j, b2);
            const F32x8 pair = a + b;
            sum += g[j] * pair;
            s1 += pair;
            s2 += a2 + b2;
        }
        gauss[y] = sum;
        box1[y] = s1;
        box2[y] = s2;
    }
    const long long nkExact = static_cast<long long>(n) * n * strength * strength;
    constexpr float nn = n * n;
    I32x8 unsure[kMaxRows];
    I32x8 anyUnsure = {};
    // The wide lanes' truncated values, narrowed to bytes and stored after the loop.
    alignas(32) std::int32_t results[kWide ? kMaxRows : 1][8];
    F32x8 s18 = box1[0], s28 = box2[0];
    for (int i = 1; i < n; ++i) {
        s18 += box1[i];
        s28 += box2[i];
    }
    for (int y = 0; y < rows; ++y) {
        if (y > 0) {
            s18 = s18 + box1[y + n - 1] - box1[y - 1];
            s28 = s28 + box2[y + n - 1] - box2[y - 1];
        }
        F32x8 sum8 = g[R] * gauss[y + R];
        for (int i = 0; i < R; ++i)
            sum8 += g[i] * (gauss[y + i] + gauss[y + 2 * R - i]);
        unsigned char* out = output + (originY + y) * W + originX;
        if constexpr (kWide) {
            // All eight lanes at once, where registers hold eight.
            F32x8 c;
            lanes::LoadFloats(values[y + R] + R, c);
            const F32x8 d = nn * c * c - 2 * c * s18 + s28;
            const F32x8 mean = sum8 * kernel.inverseSw;
            const F32x8 one8 = F32x8{} + 1.0f, nk8 = F32x8{} + static_cast<float>(nkExact);
            const I32x8 small = d < one8;
            const I32x8 full = nk8 > d;
            const F32x8 divisor = reinterpret_cast<F32x8>((small & reinterpret_cast<I32x8>(one8)) |
                                                          (~small & reinterpret_cast<I32x8>(d)));
            const F32x8 m = nk8 / divisor;
            const F32x8 blend = c + m * (mean - c);
            const F32x8 x = reinterpret_cast<F32x8>((full & reinterpret_cast<I32x8>(mean)) |
                                                    (~full & reinterpret_cast<I32x8>(blend))) +
                            0.5f;
            const I32x8 lower = __builtin_convertvector(x - kCertifiedMargin, I32x8);
            const I32x8 upper = __builtin_convertvector(x + kCertifiedMargin, I32x8);
            unsure[y] = lower ^ upper;
            anyUnsure |= unsure[y];
            std::memcpy(results[y], &lower, sizeof lower);
            continue;
        }
        // The decision in halves of four lanes: comparisons of eight lanes would be done
        // lane by lane on targets whose registers hold four.
        const F32x4 nk = F32x4{} + static_cast<float>(nkExact);
        const F32x4 one = F32x4{} + 1.0f;
        I32x4 low[2], differ[2];
        for (int h = 0; h < 2; ++h) {
            F32x4 sum, s1, s2, c;
            std::memcpy(&sum, reinterpret_cast<const float*>(&sum8) + 4 * h, sizeof sum);
            std::memcpy(&s1, reinterpret_cast<const float*>(&s18) + 4 * h, sizeof s1);
            std::memcpy(&s2, reinterpret_cast<const float*>(&s28) + 4 * h, sizeof s2);
            std::memcpy(&c, values[y + R] + R + 4 * h, sizeof c);
            const F32x4 d = nn * c * c - 2 * c * s1 + s2;
            const F32x4 mean = sum * kernel.inverseSw;
            // Lanes picked by a comparison's mask, bit by bit: d at least 1 as the divisor
            // (m only counts where d >= n^2 k^2 >= 1), the mean where m > 1 and the blend
            // elsewhere.
            const I32x4 small = d < one;
            const I32x4 full = nk > d;
            const F32x4 divisor = reinterpret_cast<F32x4>((small & reinterpret_cast<I32x4>(one)) |
                                                          (~small & reinterpret_cast<I32x4>(d)));
            const F32x4 m = nk / divisor;
            const F32x4 blend = c + m * (mean - c);
            const F32x4 x = reinterpret_cast<F32x4>((full & reinterpret_cast<I32x4>(mean)) |
                                                    (~full & reinterpret_cast<I32x4>(blend))) +
                            0.5f;
            low[h] = __builtin_convertvector(x - kCertifiedMargin, I32x4);
            const I32x4 high = __builtin_convertvector(x + kCertifiedMargin, I32x4);
            differ[h] = low[h] ^ high;
        }
        std::memcpy(&unsure[y], differ, sizeof differ);
        anyUnsure |= unsure[y];
        lanes::Store8(out, lanes::Narrow(low[0], low[1]));
    }
#if defined(QUELLMARK_LANES_AVX2)
    if constexpr (kWide)
        StoreRowsAvx2(results, output + originY * W + originX, W, rows);
#endif
    std::uint64_t bits[4];
    std::memcpy(bits, &anyUnsure, sizeof bits);
    if ((bits[0] | bits[1] | bits[2] | bits[3]) == 0)
        return;
    for (int y = 0; y < rows; ++y) {
        for (int l = 0; l < 8; ++l) {
            if (unsure[y][l] != 0)
                output[(originY + y) * W + originX + l] =
                    ExactPixel(input, W, originX + l, originY + y, kernel, nkExact);
        }
    }
}

template <int R>
void SmoothStackCertified(const unsigned char* input, unsigned char* output, long long W,
                          int originX, int originY, int blocks, const Kernel& kernel,
                          int strength) {
    SmoothStackCertifiedBody<R, false>(input, output, W, originX, originY, blocks, kernel,
                                       strength);
}

#if defined(QUELLMARK_LANES_AVX2)
// The same steps with the eight float lanes in one AVX register, the decision too: the
// same roundings, so the same estimates (the target adds no fused multiply-add).
template <int R>
__attribute__((target("avx2"))) void
SmoothStackCertifiedAvx2(const unsigned char* input, unsigned char* output, long long W,
                         int originX, int originY, int blocks, const Kernel& kernel, int strength) {
    SmoothStackCertifiedBody<R, true>(input, output, W, originX, originY, blocks, kernel, strength);
}

// And with AVX-512's 32 registers, which keep more of the window's sums out of memory: still
// eight lanes and the same operations, so the same estimates.
template <int R>
__attribute__((target("avx2,avx512f,avx512vl"))) void
SmoothStackCertifiedAvx512(const unsigned char* input, unsigned char* output, long long W,
                           int originX, int originY, int blocks, const Kernel& kernel,
                           int strength) {
    SmoothStackCertifiedBody<R, true>(input, output, W, originX, originY, blocks, kernel, strength);
}
#endif

} // namespace

StackCertified CertifiedFor(const Kernel& kernel, int strength) {
    const long long n = 2 * kernel.radius + 1;
    const bool exactInFloat = std::abs(static_cast<long long>(strength)) < 1024 &&
                              n * n * strength * strength < (1LL << 24);
    if (!kernel.separable || !exactInFloat || kernel.radius < 1)
        return nullptr;
#if defined(QUELLMARK_LANES_AVX2)
    if (lanes::Avx512Lanes()) {
        return kernel.radius == 1   ? SmoothStackCertifiedAvx512<1>
               : kernel.radius == 2 ? SmoothStackCertifiedAvx512<2>
                                    : SmoothStackCertifiedAvx512<3>;
    }
    if (lanes::WideLanes()) {
        return kernel.radius == 1   ? SmoothStackCertifiedAvx2<1>
               : kernel.radius == 2 ? SmoothStackCertifiedAvx2<2>
                                    : SmoothStackCertifiedAvx2<3>;
    }
#endif
    return kernel.radius == 1   ? SmoothStackCertified<1>
           : kernel.radius == 2 ? SmoothStackCertified<2>
                                : SmoothStackCertified<3>;
}

} // namespace JPEG::smoothing
