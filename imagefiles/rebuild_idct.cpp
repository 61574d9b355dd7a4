#include "imagefiles/rebuild_idct.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELLMARK_REBUILD_AVX2 1
#endif

namespace rastra::rebuild {

namespace {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

constexpr std::int32_t F0298 = 2446;
constexpr std::int32_t F0390 = 3196;
constexpr std::int32_t F0541 = 4433;
constexpr std::int32_t F0765 = 6270;
constexpr std::int32_t F0899 = 7373;
constexpr std::int32_t F1175 = 9633;
constexpr std::int32_t F1501 = 12299;
constexpr std::int32_t F1847 = 15137;
constexpr std::int32_t F1961 = 16069;
constexpr std::int32_t F2053 = 16819;
constexpr std::int32_t F2562 = 20995;
constexpr std::int32_t F3072 = 25172;

inline bool Fits16(std::int64_t v) {
    return v >= -32767 && v <= 32767;
}

// One 1-D pass over 8 values (in[0], in[step], ...), as jidctint.c computes it; the
// results are descaled by `shift` bits. Returns false when a 16-bit sum of the inputs
// does not fit.
inline bool Pass(const std::int64_t in[8], int shift, std::int64_t out[8]) {
    if (!Fits16(in[0] + in[4]) || !Fits16(in[0] - in[4]) || !Fits16(in[7] + in[3]) ||
        !Fits16(in[5] + in[1]))
        return false;
    // Even part.
    std::int64_t z2 = in[2], z3 = in[6];
    std::int64_t z1 = (z2 + z3) * F0541;
    const std::int64_t tmp2 = z1 + z3 * -F1847;
    const std::int64_t tmp3 = z1 + z2 * F0765;
    z2 = in[0];
    z3 = in[4];
    const std::int64_t tmp0e = (z2 + z3) * (1 << kConstBits);
    const std::int64_t tmp1e = (z2 - z3) * (1 << kConstBits);
    const std::int64_t tmp10 = tmp0e + tmp3, tmp13 = tmp0e - tmp3;
    const std::int64_t tmp11 = tmp1e + tmp2, tmp12 = tmp1e - tmp2;
    // Odd part.
    std::int64_t t0 = in[7], t1 = in[5], t2 = in[3], t3 = in[1];
    z1 = t0 + t3;
    z2 = t1 + t2;
    z3 = t0 + t2;
    std::int64_t z4 = t1 + t3;
    const std::int64_t z5 = (z3 + z4) * F1175;
    t0 *= F0298;
    t1 *= F2053;
    t2 *= F3072;
    t3 *= F1501;
    z1 *= -F0899;
    z2 *= -F2562;
    z3 = z3 * -F1961 + z5;
    z4 = z4 * -F0390 + z5;
    t0 += z1 + z3;
    t1 += z2 + z4;
    t2 += z2 + z3;
    t3 += z1 + z4;
    const std::int64_t round = std::int64_t{1} << (shift - 1);
    out[0] = (tmp10 + t3 + round) >> shift;
    out[7] = (tmp10 - t3 + round) >> shift;
    out[1] = (tmp11 + t2 + round) >> shift;
    out[6] = (tmp11 - t2 + round) >> shift;
    out[2] = (tmp12 + t1 + round) >> shift;
    out[5] = (tmp12 - t1 + round) >> shift;
    out[3] = (tmp13 + t0 + round) >> shift;
    out[4] = (tmp13 - t0 + round) >> shift;
    return true;
}

} // namespace

bool IdctBlockPortable(const std::int16_t coefficients[64], const std::int16_t quantisation[64],
                       unsigned char* out, std::ptrdiff_t stride) {
    std::int64_t work[64];
    for (int column = 0; column < 8; ++column) {
        std::int64_t in[8], result[8];
        for (int k = 0; k < 8; ++k) {
            in[k] = std::int64_t{coefficients[k * 8 + column]} * quantisation[k * 8 + column];
            if (!Fits16(in[k]))
                return false;
        }
        if (!Pass(in, kConstBits - kPass1Bits, result))
            return false;
        for (int k = 0; k < 8; ++k) {
            if (!Fits16(result[k]))
                return false;
            work[k * 8 + column] = result[k];
        }
    }
    for (int row = 0; row < 8; ++row) {
        std::int64_t result[8];
        if (!Pass(work + row * 8, kConstBits + kPass1Bits + 3, result))
            return false;
        for (int k = 0; k < 8; ++k) {
            if (result[k] < -512 || result[k] > 511)
                return false;
            const std::int64_t sample = result[k] + 128;
            out[row * stride + k] = static_cast<unsigned char>(sample < 0     ? 0
                                                               : sample > 255 ? 255
                                                                              : sample);
        }
    }
    return true;
}

bool IdctRowPortable(const std::int16_t (*blocks)[64], int count,
                     const std::int16_t quantisation[64], unsigned char* out,
                     std::ptrdiff_t stride) {
    for (int b = 0; b < count; ++b)
        if (!IdctBlockPortable(blocks[b], quantisation, out + 8 * b, stride))
            return false;
    return true;
}

#ifdef QUELLMARK_REBUILD_AVX2

namespace {

// The lanes' arithmetic of libjpeg-turbo's AVX2 transform, which holds two rows (or two
// columns) of 16-bit values in each register, with the checks of the range kept on the way.
struct Checks {
    __m256i sums;   // 16-bit values that must fit: nonzero where one did not
    __m256i narrow; // column results + 32768: must stay below 65536
    __m256i wide;   // row results + 512: must stay below 1024
};

#define QM_AVX2 __attribute__((target("avx2"), always_inline)) inline

// a + b in 16 bits, marking the lanes where the sum does not fit.
QM_AVX2 __m256i CheckedAdd(__m256i a, __m256i b, Checks& checks) {
    const __m256i wrapped = _mm256_add_epi16(a, b);
    checks.sums = _mm256_or_si256(checks.sums, _mm256_xor_si256(wrapped, _mm256_adds_epi16(a, b)));
    // -32768 fits the lanes but not the range (its negation does not).
    checks.sums =
        _mm256_or_si256(checks.sums, _mm256_cmpeq_epi16(wrapped, _mm256_set1_epi16(-32768)));
    return wrapped;
}

// The column results feed the row pass's negation, which -32768 does not survive.
QM_AVX2 void MarkLowest(__m256i v, Checks& checks) {
    checks.sums = _mm256_or_si256(checks.sums, _mm256_cmpeq_epi16(v, _mm256_set1_epi16(-32768)));
}

QM_AVX2 __m256i Pairs(std::int16_t low0, std::int16_t low1, std::int16_t high0,
                      std::int16_t high1) {
    return _mm256_setr_epi16(low0, low1, low0, low1, low0, low1, low0, low1, high0, high1, high0,
                             high1, high0, high1, high0, high1);
}

// A pass's result descaled, with its range kept in the checks.
template <int Pass> QM_AVX2 __m256i Descale(Checks& checks, __m256i v) {
    constexpr int shift = Pass == 1 ? kConstBits - kPass1Bits : kConstBits + kPass1Bits + 3;
    v = _mm256_srai_epi32(_mm256_add_epi32(v, _mm256_set1_epi32(1 << (shift - 1))), shift);
    if constexpr (Pass == 1)
        checks.narrow =
            _mm256_or_si256(checks.narrow, _mm256_add_epi32(v, _mm256_set1_epi32(32768)));
    else
        checks.wide = _mm256_or_si256(checks.wide, _mm256_add_epi32(v, _mm256_set1_epi32(512)));
    return v;
}

// One pass over x1 = in0_4, x2 = in3_1, x3 = in2_6, x4 = in7_5 (the first row or column in
// the low half): on return x1 = out0_1, x2 = out3_2, x3 = out4_5, x4 = out7_6.
template <int Pass>
QM_AVX2 void Dct(__m256i& x1, __m256i& x2, __m256i& x3, __m256i& x4, Checks& checks) {
    // Even part.
    const __m256i in6_2 = _mm256_permute2x128_si256(x3, x3, 0x01);
    const __m256i even = Pairs(F0541 + F0765, F0541, F0541 - F1847, F0541);
    const __m256i tmp32L = _mm256_madd_epi16(_mm256_unpacklo_epi16(x3, in6_2), even);
    const __m256i tmp32H = _mm256_madd_epi16(_mm256_unpackhi_epi16(x3, in6_2), even);
    const __m256i in4_0 = _mm256_permute2x128_si256(x1, x1, 0x01);
    const __m256i signs = _mm256_setr_epi16(1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i sum04 = CheckedAdd(in4_0, _mm256_sign_epi16(x1, signs), checks);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i tmp01L = _mm256_srai_epi32(_mm256_unpacklo_epi16(zero, sum04), 16 - kConstBits);
    const __m256i tmp01H = _mm256_srai_epi32(_mm256_unpackhi_epi16(zero, sum04), 16 - kConstBits);
    const __m256i tmp1312L = _mm256_sub_epi32(tmp01L, tmp32L);
    const __m256i tmp1011L = _mm256_add_epi32(tmp01L, tmp32L);
    const __m256i tmp1312H = _mm256_sub_epi32(tmp01H, tmp32H);
    const __m256i tmp1011H = _mm256_add_epi32(tmp01H, tmp32H);
    // Odd part.
    const __m256i z34 = CheckedAdd(x4, x2, checks);
    const __m256i z43 = _mm256_permute2x128_si256(z34, z34, 0x01);
    const __m256i zc = Pairs(F1175 - F1961, F1175, F1175 - F0390, F1175);
    const __m256i z34L = _mm256_madd_epi16(_mm256_unpacklo_epi16(z34, z43), zc);
    const __m256i z34H = _mm256_madd_epi16(_mm256_unpackhi_epi16(z34, z43), zc);
    const __m256i in1_3 = _mm256_permute2x128_si256(x2, x2, 0x01);
    const __m256i in7153L = _mm256_unpacklo_epi16(x4, in1_3);
    const __m256i in7153H = _mm256_unpackhi_epi16(x4, in1_3);
    const __m256i oddA = Pairs(F0298 - F0899, -F0899, F2053 - F2562, -F2562);
    const __m256i oddB = Pairs(-F0899, F1501 - F0899, -F2562, F3072 - F2562);
    const __m256i tmp01oL = _mm256_add_epi32(_mm256_madd_epi16(in7153L, oddA), z34L);
    const __m256i tmp01oH = _mm256_add_epi32(_mm256_madd_epi16(in7153H, oddA), z34H);
    const __m256i tmp32oL = _mm256_add_epi32(_mm256_madd_epi16(in7153L, oddB),
                                             _mm256_permute2x128_si256(z34L, z34L, 0x01));
    const __m256i tmp32oH = _mm256_add_epi32(_mm256_madd_epi16(in7153H, oddB),
                                             _mm256_permute2x128_si256(z34H, z34H, 0x01));
    // Output stage.
    x1 = _mm256_packs_epi32(Descale<Pass>(checks, _mm256_add_epi32(tmp1011L, tmp32oL)),
                            Descale<Pass>(checks, _mm256_add_epi32(tmp1011H, tmp32oH)));
    x4 = _mm256_packs_epi32(Descale<Pass>(checks, _mm256_sub_epi32(tmp1011L, tmp32oL)),
                            Descale<Pass>(checks, _mm256_sub_epi32(tmp1011H, tmp32oH)));
    x2 = _mm256_packs_epi32(Descale<Pass>(checks, _mm256_add_epi32(tmp1312L, tmp01oL)),
                            Descale<Pass>(checks, _mm256_add_epi32(tmp1312H, tmp01oH)));
    x3 = _mm256_packs_epi32(Descale<Pass>(checks, _mm256_sub_epi32(tmp1312L, tmp01oL)),
                            Descale<Pass>(checks, _mm256_sub_epi32(tmp1312H, tmp01oH)));
}

// 8x8 transpose of x1 = r0_1, x2 = r3_2, x3 = r4_5, x4 = r7_6 into x1 = c0_4, x2 = c1_5,
// x3 = c2_6, x4 = c3_7.
QM_AVX2 void Transpose(__m256i& x1, __m256i& x2, __m256i& x3, __m256i& x4) {
    __m256i t5 = _mm256_permute4x64_epi64(x1, 0xD8);
    __m256i t6 = _mm256_permute4x64_epi64(x2, 0x72);
    __m256i t7 = _mm256_permute4x64_epi64(x3, 0xD8);
    __m256i t8 = _mm256_permute4x64_epi64(x4, 0x72);
    x1 = _mm256_unpacklo_epi16(t5, t6);
    x2 = _mm256_unpackhi_epi16(t5, t6);
    x3 = _mm256_unpacklo_epi16(t7, t8);
    x4 = _mm256_unpackhi_epi16(t7, t8);
    t5 = _mm256_unpacklo_epi16(x1, x2);
    t6 = _mm256_unpacklo_epi16(x3, x4);
    t7 = _mm256_unpackhi_epi16(x1, x2);
    t8 = _mm256_unpackhi_epi16(x3, x4);
    x1 = _mm256_unpacklo_epi64(t5, t6);
    x2 = _mm256_unpackhi_epi64(t5, t6);
    x3 = _mm256_unpacklo_epi64(t7, t8);
    x4 = _mm256_unpackhi_epi64(t7, t8);
}

QM_AVX2 __m256i Dequantise(const std::int16_t* c, const std::int16_t* q, Checks& checks) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i low = _mm256_mullo_epi16(a, b);
    const __m256i high = _mm256_mulhi_epi16(a, b);
    checks.sums = _mm256_or_si256(checks.sums, _mm256_xor_si256(high, _mm256_srai_epi16(low, 15)));
    checks.sums = _mm256_or_si256(checks.sums, _mm256_cmpeq_epi16(low, _mm256_set1_epi16(-32768)));
    return low;
}

QM_AVX2 void StoreRows(__m128i rows, unsigned char* first, unsigned char* second) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(first), rows);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(second), _mm_unpackhi_epi64(rows, rows));
}

// A block without AC terms: one value everywhere.
QM_AVX2 bool FlatBlock(std::int32_t dc, std::int32_t q, unsigned char* out, std::ptrdiff_t stride) {
    const std::int32_t d = dc * q;
    if (!Fits16(d) || !Fits16(4 * std::int64_t{d}))
        return false;
    const std::int32_t v = (4 * d + 16) >> 5;
    if (v < -512 || v > 511)
        return false;
    const std::int32_t sample = v + 128 < 0 ? 0 : v + 128 > 255 ? 255 : v + 128;
    const __m128i fill = _mm_set1_epi8(static_cast<char>(sample));
    for (int r = 0; r < 8; ++r)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + r * stride), fill);
    return true;
}

__attribute__((target("avx2"))) bool IdctRowAvx2(const std::int16_t (*blocks)[64], int count,
                                                 const std::int16_t quantisation[64],
                                                 unsigned char* out, std::ptrdiff_t stride) {
    const __m256i acMask =
        _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    Checks checks{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    for (int b = 0; b < count; ++b) {
        const std::int16_t* c = blocks[b];
        unsigned char* o = out + 8 * b;
        const __m256i r01 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c));
        const __m256i r23 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 16));
        const __m256i r45 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 32));
        const __m256i r67 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 48));
        const __m256i any = _mm256_or_si256(_mm256_and_si256(r01, acMask),
                                            _mm256_or_si256(r23, _mm256_or_si256(r45, r67)));
        if (_mm256_testz_si256(any, any)) {
            if (!FlatBlock(c[0], quantisation[0], o, stride))
                return false;
            continue;
        }
        const __m256i in01 = Dequantise(c, quantisation, checks);
        const __m256i in23 = Dequantise(c + 16, quantisation + 16, checks);
        const __m256i in45 = Dequantise(c + 32, quantisation + 32, checks);
        const __m256i in67 = Dequantise(c + 48, quantisation + 48, checks);
        __m256i x1 = _mm256_permute2x128_si256(in01, in45, 0x20); // in0_4
        __m256i x2 = _mm256_permute2x128_si256(in23, in01, 0x31); // in3_1
        __m256i x3 = _mm256_permute2x128_si256(in23, in67, 0x20); // in2_6
        __m256i x4 = _mm256_permute2x128_si256(in67, in45, 0x31); // in7_5
        Dct<1>(x1, x2, x3, x4, checks);
        MarkLowest(x1, checks);
        MarkLowest(x2, checks);
        MarkLowest(x3, checks);
        MarkLowest(x4, checks);
        Transpose(x1, x2, x3, x4);                            // columns 0_4, 1_5, 2_6, 3_7
        __m256i y2 = _mm256_permute2x128_si256(x4, x2, 0x20); // in3_1
        __m256i y4 = _mm256_permute2x128_si256(x4, x2, 0x31); // in7_5
        Dct<2>(x1, y2, x3, y4, checks);
        Transpose(x1, y2, x3, y4); // rows 0_4, 1_5, 2_6, 3_7
        const __m256i centre = _mm256_set1_epi8(static_cast<char>(0x80));
        const __m256i rows0145 = _mm256_add_epi8(_mm256_packs_epi16(x1, y2), centre);
        const __m256i rows2367 = _mm256_add_epi8(_mm256_packs_epi16(x3, y4), centre);
        StoreRows(_mm256_castsi256_si128(rows0145), o, o + stride);
        StoreRows(_mm256_extracti128_si256(rows0145, 1), o + 4 * stride, o + 5 * stride);
        StoreRows(_mm256_castsi256_si128(rows2367), o + 2 * stride, o + 3 * stride);
        StoreRows(_mm256_extracti128_si256(rows2367, 1), o + 6 * stride, o + 7 * stride);
    }
    const __m256i high16 = _mm256_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m256i high10 = _mm256_set1_epi32(~1023);
    return _mm256_testz_si256(checks.sums, checks.sums) &&
           _mm256_testz_si256(checks.narrow, high16) && _mm256_testz_si256(checks.wide, high10);
}

#undef QM_AVX2

} // namespace

#endif

bool IdctRow(const std::int16_t (*blocks)[64], int count, const std::int16_t quantisation[64],
             unsigned char* out, std::ptrdiff_t stride) {
#ifdef QUELLMARK_REBUILD_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return IdctRowAvx2(blocks, count, quantisation, out, stride);
#endif
    return IdctRowPortable(blocks, count, quantisation, out, stride);
}

} // namespace rastra::rebuild
