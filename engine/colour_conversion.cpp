// Every conversion to a byte truncates toward zero; "+ 0.5" before truncating rounds.
#include "engine/colour_conversion.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELLMARK_AVX2_CONVERSION 1
#endif

namespace JPEG {

namespace {
unsigned char ClampByte(int v) {
    if (v < 0)
        return 0;
    if (v > 255)
        return 255;
    return static_cast<unsigned char>(v);
}

// Inline so that the row conversion below runs the very same expressions.
inline YCbCr Forward(unsigned char r, unsigned char g, unsigned char b) {
    const double R = r, G = g, B = b;
    const int y = static_cast<int>(0.299 * R + 0.587 * G + 0.114 * B + 0.5);
    if (y == 0)
        return {128, 128, 0};
    // The rounded matrix can reach 256 (pure blue, pure red) but never goes below 0.
    const int cb = static_cast<int>(-0.169 * R - 0.332 * G + 0.5 * B + 128.0 + 0.5);
    const int cr = static_cast<int>(0.5 * R - 0.419 * G - 0.0813 * B + 128.0 + 0.5);
    return {ClampByte(cb), ClampByte(cr), ClampByte(y)};
}

} // namespace

YCbCr RgbToYCbCr(unsigned char r, unsigned char g, unsigned char b) {
    return Forward(r, g, b);
}

void RgbRowToYCbCrPortable(const unsigned char* pixels, bool bgr, int count, unsigned char* cb,
                           unsigned char* cr, unsigned char* y) {
    // The decimal coefficients make each double sum, in exact arithmetic, n / 1000 (n / 10000
    // for Cr) with an integer n: Y = 299 R + 587 G + 114 B + 500, Cb = -169 R - 332 G + 500 B
    // + 128500, Cr = 5000 R - 4190 G - 813 B + 1285000, all positive. The doubles differ
    // from that exact value by less than 1e-12 (a few roundings of values below 512), so
    // unless n is a multiple of the denominator they truncate to floor(n / denominator),
    // which n times the float reciprocal truncates to as well: n < 2^24 is exact, the
    // product is off by less than 256 x 2^-22 = 6e-5, and a quotient that is no integer
    // lies at least 1/10000 from one. A multiple may come out one too low; either way its
    // remainder n - q d is 0 or d, and such lanes take the double path.
    using I32x4 = std::int32_t __attribute__((vector_size(16)));
    using F32x4 = float __attribute__((vector_size(16)));
    using U8x4 = std::uint8_t __attribute__((vector_size(4)));
    auto select = [](I32x4 mask, I32x4 a, I32x4 b) { return (mask & a) | (~mask & b); };
    // Integers below 2^24 are exact in float, so the sums n and remainders are formed in
    // float lanes (SSE2 has no 32-bit integer lane product).
    auto quotient = [](F32x4 n, float denominator, I32x4& tie) {
        const F32x4 q = __builtin_convertvector(
            __builtin_convertvector(n * (1.0f / denominator), I32x4), F32x4);
        const F32x4 r = n - q * denominator;
        tie |= (r == F32x4{}) | (r == F32x4{} + denominator);
        return __builtin_convertvector(q, I32x4);
    };
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(x);
        const F32x4 R = {static_cast<float>(p[red]), static_cast<float>(p[3 + red]),
                         static_cast<float>(p[6 + red]), static_cast<float>(p[9 + red])};
        const F32x4 G = {static_cast<float>(p[1]), static_cast<float>(p[4]),
                         static_cast<float>(p[7]), static_cast<float>(p[10])};
        const F32x4 B = {static_cast<float>(p[blue]), static_cast<float>(p[3 + blue]),
                         static_cast<float>(p[6 + blue]), static_cast<float>(p[9 + blue])};
        I32x4 ties = {};
        const I32x4 qY = quotient(299 * R + 587 * G + 114 * B + 500, 1000, ties);
        const I32x4 qCb = quotient(-169 * R - 332 * G + 500 * B + 128500, 1000, ties);
        const I32x4 qCr = quotient(5000 * R - 4190 * G - 813 * B + 1285000, 10000, ties);
        // Y is at most 255 and the chroma at most 256, stored as 255; Y 0 has neutral chroma.
        const I32x4 black = qY == I32x4{}, top = I32x4{} + 255, neutral = I32x4{} + 128;
        const I32x4 outCb = (black & neutral) | (~black & select(qCb > top, top, qCb));
        const I32x4 outCr = (black & neutral) | (~black & select(qCr > top, top, qCr));
        const U8x4 bytes[3] = {__builtin_convertvector(outCb, U8x4),
                               __builtin_convertvector(outCr, U8x4),
                               __builtin_convertvector(qY, U8x4)};
        std::memcpy(cb + x, &bytes[0], 4);
        std::memcpy(cr + x, &bytes[1], 4);
        std::memcpy(y + x, &bytes[2], 4);
        if ((ties[0] | ties[1] | ties[2] | ties[3]) != 0) {
            for (int l = 0; l < 4; ++l) {
                if (ties[l] == 0)
                    continue;
                const YCbCr v = Forward(p[3 * l + red], p[3 * l + 1], p[3 * l + blue]);
                cb[x + l] = v.Cb;
                cr[x + l] = v.Cr;
                y[x + l] = v.Y;
            }
        }
    }
    for (; x < count; ++x) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(x);
        const YCbCr v = Forward(p[red], p[1], p[blue]);
        cb[x] = v.Cb;
        cr[x] = v.Cr;
        y[x] = v.Y;
    }
}

#ifdef QUELLMARK_AVX2_CONVERSION
namespace {

#define QUELLMARK_AVX2 __attribute__((target("avx2")))

// Byte c of each of 8 pixels, zero-extended into a 32-bit lane: the low half of the register
// takes pixels 0..3 from bytes 0..11 of the first load, the high half pixels 4..7 from
// bytes 4..15 of the load 8 bytes further on (the shuffle stays inside each half).
QUELLMARK_AVX2 inline __m256i ChannelPicker(int c) {
    alignas(32) signed char picker[32];
    for (int lane = 0; lane < 8; ++lane) {
        for (int b = 0; b < 4; ++b)
            picker[4 * lane + b] =
                b != 0 ? -1 : static_cast<signed char>((lane < 4 ? 0 : 4) + 3 * (lane % 4) + c);
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(picker));
}

// n / d truncated, as the 4-lane loop forms it; marks the lanes whose remainder is 0 or d.
QUELLMARK_AVX2 inline __m256i Quotient(__m256 n, __m256 inverse, __m256 d, __m256& ties) {
    const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(n, inverse));
    const __m256 r = _mm256_sub_ps(n, _mm256_mul_ps(_mm256_cvtepi32_ps(q), d));
    ties = _mm256_or_ps(ties, _mm256_or_ps(_mm256_cmp_ps(r, _mm256_setzero_ps(), _CMP_EQ_OQ),
                                           _mm256_cmp_ps(r, d, _CMP_EQ_OQ)));
    return q;
}

// The low byte of each 32-bit lane, 8 bytes stored.
QUELLMARK_AVX2 inline void StoreBytes(__m256i values, unsigned char* to) {
    const __m256i front =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i halves = _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(values, front), halves);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(bytes));
}

// The 4-lane loop 8 pixels at a time: the same integer sums in float lanes (exact below
// 2^24), the same quotients, and the same double path for the lanes of a tie.
QUELLMARK_AVX2 void RgbRowToYCbCrAvx2(const unsigned char* pixels, bool bgr, int count,
                                      unsigned char* cb, unsigned char* cr, unsigned char* y) {
    const int red = bgr ? 2 : 0, blue = bgr ? 0 : 2;
    const __m256i pickR = ChannelPicker(red), pickG = ChannelPicker(1), pickB = ChannelPicker(blue);
    const __m256 inverse1000 = _mm256_set1_ps(1.0f / 1000), d1000 = _mm256_set1_ps(1000);
    const __m256 inverse10000 = _mm256_set1_ps(1.0f / 10000), d10000 = _mm256_set1_ps(10000);
    const __m256i top = _mm256_set1_epi32(255), neutral = _mm256_set1_epi32(128);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const unsigned char* p = pixels + 3 * static_cast<std::size_t>(x);
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)), 1);
        const __m256 R = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, pickR));
        const __m256 G = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, pickG));
        const __m256 B = _mm256_cvtepi32_ps(_mm256_shuffle_epi8(v, pickB));
        const __m256 nY =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(299), R),
                                                      _mm256_mul_ps(_mm256_set1_ps(587), G)),
                                        _mm256_mul_ps(_mm256_set1_ps(114), B)),
                          _mm256_set1_ps(500));
        const __m256 nCb =
            _mm256_add_ps(_mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(-169), R),
                                                      _mm256_mul_ps(_mm256_set1_ps(332), G)),
                                        _mm256_mul_ps(_mm256_set1_ps(500), B)),
                          _mm256_set1_ps(128500));
        const __m256 nCr =
            _mm256_add_ps(_mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(5000), R),
                                                      _mm256_mul_ps(_mm256_set1_ps(4190), G)),
                                        _mm256_mul_ps(_mm256_set1_ps(813), B)),
                          _mm256_set1_ps(1285000));
        __m256 ties = _mm256_setzero_ps();
        const __m256i qY = Quotient(nY, inverse1000, d1000, ties);
        const __m256i qCb = Quotient(nCb, inverse1000, d1000, ties);
        const __m256i qCr = Quotient(nCr, inverse10000, d10000, ties);
        const __m256i black = _mm256_cmpeq_epi32(qY, _mm256_setzero_si256());
        StoreBytes(_mm256_blendv_epi8(_mm256_min_epi32(qCb, top), neutral, black), cb + x);
        StoreBytes(_mm256_blendv_epi8(_mm256_min_epi32(qCr, top), neutral, black), cr + x);
        StoreBytes(qY, y + x);
        if (const int lanes = _mm256_movemask_ps(ties); lanes != 0) {
            for (int l = 0; l < 8; ++l) {
                if ((lanes >> l & 1) == 0)
                    continue;
                const YCbCr w = Forward(p[3 * l + red], p[3 * l + 1], p[3 * l + blue]);
                cb[x + l] = w.Cb;
                cr[x + l] = w.Cr;
                y[x + l] = w.Y;
            }
        }
    }
    if (x < count)
        RgbRowToYCbCrPortable(pixels + 3 * static_cast<std::size_t>(x), bgr, count - x, cb + x,
                              cr + x, y + x);
}

#undef QUELLMARK_AVX2

} // namespace
#endif

void RgbRowToYCbCr(const unsigned char* pixels, bool bgr, int count, unsigned char* cb,
                   unsigned char* cr, unsigned char* y) {
#ifdef QUELLMARK_AVX2_CONVERSION
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        RgbRowToYCbCrAvx2(pixels, bgr, count, cb, cr, y);
        return;
    }
#endif
    RgbRowToYCbCrPortable(pixels, bgr, count, cb, cr, y);
}

void RowByteBounds(const unsigned char* pixels, int count, unsigned char minimum[3],
                   unsigned char maximum[3]) {
    // 48 bytes are 16 whole pixels: byte i of the k-th 16-byte vector is pixel byte
    // (16 k + i) mod 3 in every chunk, so lane-wise bounds fold back to the three.
    using U8x16 = std::uint8_t __attribute__((vector_size(16)));
    const std::size_t bytes = 3 * static_cast<std::size_t>(count);
    U8x16 lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = U8x16{} + 255;
        hi[k] = U8x16{};
    }
    std::size_t i = 0;
    for (; i + 48 <= bytes; i += 48) {
        for (int k = 0; k < 3; ++k) {
            U8x16 v;
            std::memcpy(&v, pixels + i + 16 * k, sizeof v);
            const U8x16 below = reinterpret_cast<U8x16>(v < lo[k]);
            const U8x16 above = reinterpret_cast<U8x16>(v > hi[k]);
            lo[k] = (below & v) | (~below & lo[k]);
            hi[k] = (above & v) | (~above & hi[k]);
        }
    }
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 16; ++l) {
            const int c = (16 * k + l) % 3;
            minimum[c] = std::min(minimum[c], lo[k][l]);
            maximum[c] = std::max(maximum[c], hi[k][l]);
        }
    }
    for (; i < bytes; ++i) {
        const int c = static_cast<int>(i % 3);
        minimum[c] = std::min(minimum[c], pixels[i]);
        maximum[c] = std::max(maximum[c], pixels[i]);
    }
}

Rgb YCbCrToRgb(unsigned char cb, unsigned char cr, unsigned char y) {
    const double Y = y;
    const double b = static_cast<double>(cb) - 128.0;
    const double r = static_cast<double>(cr) - 128.0;
    const int R = static_cast<int>(Y + 1.4016873062438 * r + 0.5);
    const int G = static_cast<int>(Y - 0.34395672428137 * b - 0.71392360879057 * r + 0.5);
    const int B = static_cast<int>(Y + 1.7715513954998 * b + 0.5);
    return {ClampByte(R), ClampByte(G), ClampByte(B)};
}

} // namespace JPEG
