#include "imagefiles/rebuild_upsample.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELLMARK_REBUILD_AVX2 1
#endif

namespace rastra::rebuild {

namespace {

#ifdef QUELLMARK_REBUILD_AVX2
const bool kAvx2 = __builtin_cpu_supports("avx2");

// 16 columns a step; the tail as the portable code does it.
__attribute__((target("avx2"))) void SpreadAvx2(const std::int16_t* sums, int width, Spread spread,
                                                unsigned char* out) {
    const __m256i evenBias = _mm256_set1_epi16(static_cast<short>(spread.evenBias));
    const __m256i oddBias = _mm256_set1_epi16(static_cast<short>(spread.oddBias));
    const __m128i shift = _mm_cvtsi32_si128(spread.shift);
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i));
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i - 1));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums + i + 1));
        const __m256i three = _mm256_add_epi16(c, _mm256_add_epi16(c, c));
        const __m256i even =
            _mm256_srl_epi16(_mm256_add_epi16(_mm256_add_epi16(three, left), evenBias), shift);
        const __m256i odd =
            _mm256_srl_epi16(_mm256_add_epi16(_mm256_add_epi16(three, right), oddBias), shift);
        // Pairs in 16 bits, then packed: both work within each half, so the bytes come out
        // in column order.
        const __m256i pixels =
            _mm256_packus_epi16(_mm256_unpacklo_epi16(even, odd), _mm256_unpackhi_epi16(even, odd));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), pixels);
    }
    for (; i < width; ++i) {
        const int three = 3 * sums[i];
        out[2 * i] =
            static_cast<unsigned char>((three + sums[i - 1] + spread.evenBias) >> spread.shift);
        out[2 * i + 1] =
            static_cast<unsigned char>((three + sums[i + 1] + spread.oddBias) >> spread.shift);
    }
}

__attribute__((target("avx2"))) void BothWaySumsAvx2(const unsigned char* nearer,
                                                     const unsigned char* further, int width,
                                                     std::int16_t* sums) {
    int i = 0;
    for (; i + 16 <= width; i += 16) {
        const __m256i a =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nearer + i)));
        const __m256i b =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(further + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums + i),
                            _mm256_add_epi16(_mm256_add_epi16(a, _mm256_add_epi16(a, a)), b));
    }
    for (; i < width; ++i)
        sums[i] = static_cast<std::int16_t>(3 * nearer[i] + further[i]);
}
#endif

} // namespace

void SpreadPortable(const std::int16_t* sums, int width, Spread spread, unsigned char* out) {
    for (int i = 0; i < width; ++i) {
        const int three = 3 * sums[i];
        out[2 * i] =
            static_cast<unsigned char>((three + sums[i - 1] + spread.evenBias) >> spread.shift);
        out[2 * i + 1] =
            static_cast<unsigned char>((three + sums[i + 1] + spread.oddBias) >> spread.shift);
    }
}

void SpreadRow(const std::int16_t* sums, int width, Spread spread, unsigned char* out) {
#ifdef QUELLMARK_REBUILD_AVX2
    if (kAvx2) {
        SpreadAvx2(sums, width, spread, out);
        return;
    }
#endif
    SpreadPortable(sums, width, spread, out);
}

void FancyAcross(const unsigned char* samples, int width, std::int16_t* sums, unsigned char* out) {
    std::int16_t* c = sums + 1;
    for (int i = 0; i < width; ++i)
        c[i] = samples[i];
    c[-1] = c[0];
    c[width] = c[width - 1];
    SpreadRow(c, width, kSpreadAcross, out);
}

void FancyBothWays(const unsigned char* nearer, const unsigned char* further, int width,
                   std::int16_t* sums, unsigned char* out) {
    std::int16_t* c = sums + 1;
#ifdef QUELLMARK_REBUILD_AVX2
    if (kAvx2)
        BothWaySumsAvx2(nearer, further, width, c);
    else
#endif
        for (int i = 0; i < width; ++i)
            c[i] = static_cast<std::int16_t>(3 * nearer[i] + further[i]);
    c[-1] = c[0];
    c[width] = c[width - 1];
    SpreadRow(c, width, kSpreadBothWays, out);
}

void FancyDown(const unsigned char* nearer, const unsigned char* further, int width, int bias,
               unsigned char* out) {
    for (int i = 0; i < width; ++i)
        out[i] = static_cast<unsigned char>((3 * nearer[i] + further[i] + bias) >> 2);
}

void Repeat(const unsigned char* samples, int times, int outWidth, unsigned char* out) {
    if (times == 1) {
        for (int x = 0; x < outWidth; ++x)
            out[x] = samples[x];
        return;
    }
    if (times == 2) {
        for (int x = 0; x + 1 < outWidth; x += 2)
            out[x] = out[x + 1] = samples[x / 2];
        if (outWidth % 2 != 0)
            out[outWidth - 1] = samples[outWidth / 2];
        return;
    }
    for (int x = 0; x < outWidth; ++x)
        out[x] = samples[x / times];
}

} // namespace rastra::rebuild
