#include "imagefiles/rebuild_colour.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELLMARK_REBUILD_AVX2 1
#endif

namespace rastra::rebuild {

namespace {

// jdcolor.c's FIX(x): x with 16 fraction bits, rounded.
constexpr int kCrToR = 91881;  // 1.40200
constexpr int kCbToB = 116130; // 1.77200
constexpr int kCbToG = 22554;  // 0.34414
constexpr int kCrToG = 46802;  // 0.71414
constexpr int kHalf = 1 << 15;

inline unsigned char Clamp(int v) {
    return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
}

inline void Pixel(int y, int cb, int cr, unsigned char* out) {
    cb -= 128;
    cr -= 128;
    out[0] = Clamp(y + ((kCrToR * cr + kHalf) >> 16));
    out[1] = Clamp(y + ((-kCbToG * cb + kHalf - kCrToG * cr) >> 16));
    out[2] = Clamp(y + ((kCbToB * cb + kHalf) >> 16));
}

#ifdef QUELLMARK_REBUILD_AVX2
const bool kAvx2 = __builtin_cpu_supports("avx2");

// Byte j of the k-th 16 bytes of 16 interleaved pixels takes pixel (16 k + j) / 3 of
// channel (16 k + j) % 3: one shuffle mask per output block and channel.
struct InterleaveMasks {
    alignas(16) signed char mask[3][3][16];
    constexpr InterleaveMasks() : mask() {
        for (int k = 0; k < 3; ++k)
            for (int channel = 0; channel < 3; ++channel)
                for (int j = 0; j < 16; ++j) {
                    const int at = 16 * k + j;
                    mask[k][channel][j] =
                        at % 3 == channel ? static_cast<signed char>(at / 3) : -128;
                }
    }
};
constexpr InterleaveMasks kMasks;

__attribute__((target("avx2"))) inline __m128i Bytes(__m256i words) {
    return _mm256_castsi256_si128(
        _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08));
}

__attribute__((target("avx2"))) inline void Interleave(__m128i r, __m128i g, __m128i b,
                                                       unsigned char* out) {
    for (int k = 0; k < 3; ++k) {
        const __m128i* m = reinterpret_cast<const __m128i*>(kMasks.mask[k]);
        const __m128i block =
            _mm_or_si128(_mm_shuffle_epi8(r, _mm_load_si128(m)),
                         _mm_or_si128(_mm_shuffle_epi8(g, _mm_load_si128(m + 1)),
                                      _mm_shuffle_epi8(b, _mm_load_si128(m + 2))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), block);
    }
}

// (a x p + b x q) >> 16 in 32 bits for 16 lanes of 16-bit a and b, back in 16 bits.
__attribute__((target("avx2"))) inline __m256i PairShift(__m256i a, __m256i b, __m256i pq,
                                                         __m256i add) {
    const __m256i low = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), pq), add);
    const __m256i high = _mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), pq), add);
    return _mm256_packs_epi32(_mm256_srai_epi32(low, 16), _mm256_srai_epi32(high, 16));
}

// The table products split so that each factor fits 16 bits: 1.402 = 1 + 26345 / 65536,
// 1.772 = 2 - 14942 / 65536, 0.71414 = 1 - 18734 / 65536; adding the whole part outside
// the shift changes nothing, as it is a multiple of 65536 inside it.
__attribute__((target("avx2"))) void YccToRgbAvx2(const unsigned char* y, const unsigned char* cb,
                                                  const unsigned char* cr, int width,
                                                  unsigned char* out) {
    const __m256i centre = _mm256_set1_epi16(128);
    const __m256i two = _mm256_set1_epi16(2);
    const __m256i none = _mm256_setzero_si256();
    const __m256i half = _mm256_set1_epi32(kHalf);
    const __m256i red = _mm256_set1_epi32((16384 << 16) | 26345);
    const __m256i blue = _mm256_set1_epi32((16384 << 16) | (-14942 & 0xFFFF));
    const __m256i green = _mm256_set1_epi32((18734 << 16) | (-kCbToG & 0xFFFF));
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i l =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x)));
        const __m256i u = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + x))),
            centre);
        const __m256i v = _mm256_sub_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + x))),
            centre);
        const __m256i r = _mm256_add_epi16(_mm256_add_epi16(l, v), PairShift(v, two, red, none));
        const __m256i b = _mm256_add_epi16(_mm256_add_epi16(l, _mm256_add_epi16(u, u)),
                                           PairShift(u, two, blue, none));
        const __m256i g = _mm256_add_epi16(_mm256_sub_epi16(l, v), PairShift(u, v, green, half));
        Interleave(Bytes(r), Bytes(g), Bytes(b), out + 3 * x);
    }
    for (; x < width; ++x)
        Pixel(y[x], cb[x], cr[x], out + 3 * x);
}
#endif

} // namespace

void YccToRgbPortable(const unsigned char* y, const unsigned char* cb, const unsigned char* cr,
                      int width, unsigned char* out) {
    for (int x = 0; x < width; ++x)
        Pixel(y[x], cb[x], cr[x], out + 3 * x);
}

void YccToRgb(const unsigned char* y, const unsigned char* cb, const unsigned char* cr, int width,
              unsigned char* out) {
#ifdef QUELLMARK_REBUILD_AVX2
    if (kAvx2) {
        YccToRgbAvx2(y, cb, cr, width, out);
        return;
    }
#endif
    YccToRgbPortable(y, cb, cr, width, out);
}

void GreyToRgb(const unsigned char* y, int width, unsigned char* out) {
    for (int x = 0; x < width; ++x)
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = y[x];
}

} // namespace rastra::rebuild
