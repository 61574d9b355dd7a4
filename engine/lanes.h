#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>

// Where the compiler and processor allow, some stages also have a path that works on
// sixteen 16-bit or eight 32-bit lanes with AVX2 instructions, chosen while running.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELLMARK_LANES_AVX2 1
#endif

// Every function between these two is compiled for AVX2: a file includes its kernels a second
// time between them, inside a namespace of their own, for callers that check WideLanes().
#if defined(__clang__)
#define QUELLMARK_AVX2_FUNCTIONS_BEGIN                                                             \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define QUELLMARK_AVX2_FUNCTIONS_END _Pragma("clang attribute pop")
#else
#define QUELLMARK_AVX2_FUNCTIONS_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define QUELLMARK_AVX2_FUNCTIONS_END _Pragma("GCC pop_options")
#endif

// Eight 16-bit integer lanes, for filtering eight neighbouring lines or pixels at once. The
// compiler's generic vector types map them onto one SIMD register of whatever the target
// has (SSE2 on every x86-64), with GCC and Clang alike; every lane computes exactly what the
// scalar code would. Narrowing, which compilers do lane by lane, uses SSE2's packing where
// it exists: for the values it is given (which fit the narrower type) packing is exact.

namespace JPEG::lanes {

// The AVX2 paths are taken when the processor has AVX2 and they are allowed (tests turn
// them off to check the 128-bit paths on the same machine); both give the same bytes.
inline std::atomic<bool>& WideLanesAllowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}
inline bool WideLanes() {
#if defined(QUELLMARK_LANES_AVX2)
    static const bool available = __builtin_cpu_supports("avx2");
    return available && WideLanesAllowed().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

// The AVX-512 paths (the in-block smoothing's, eight float lanes with AVX-512's 32
// registers) are taken when the processor has AVX-512 F and VL, the AVX2 paths are taken
// and these are allowed too (tests turn them off to check the AVX2 paths on the same
// machine); all give the same bytes.
inline std::atomic<bool>& Avx512LanesAllowed() {
    static std::atomic<bool> allowed{true};
    return allowed;
}
inline bool Avx512Lanes() {
#if defined(QUELLMARK_LANES_AVX2)
    static const bool available =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
    return available && WideLanes() && Avx512LanesAllowed().load(std::memory_order_relaxed);
#else
    return false;
#endif
}

using I16x8 = std::int16_t __attribute__((vector_size(16)));
using I32x4 = std::int32_t __attribute__((vector_size(16)));
using F32x4 = float __attribute__((vector_size(16)));
using U8x8 = std::uint8_t __attribute__((vector_size(8)));
// Eight float lanes (two SIMD registers where the target has only 128-bit ones).
using F32x8 = float __attribute__((vector_size(32)));
using I32x8 = std::int32_t __attribute__((vector_size(32)));

// mask lanes are all ones (true) or all zeros (false), as comparisons give them.
inline I16x8 Select(I16x8 mask, I16x8 a, I16x8 b) {
    return (mask & a) | (~mask & b);
}
inline I16x8 Min(I16x8 a, I16x8 b) {
    return Select(a < b, a, b);
}
inline I16x8 Max(I16x8 a, I16x8 b) {
    return Select(a > b, a, b);
}
inline I16x8 Abs(I16x8 a) {
    return Max(a, -a);
}
inline I16x8 Splat(int v) {
    return I16x8{} + static_cast<std::int16_t>(v);
}
inline bool Any(I16x8 mask) {
    std::uint64_t bits[2];
    std::memcpy(bits, &mask, sizeof bits);
    return (bits[0] | bits[1]) != 0;
}

// Eight bytes widened to lanes, and lanes (0..255) narrowed back to bytes.
inline I16x8 Load8(const unsigned char* p) {
    U8x8 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return __builtin_convertvector(bytes, I16x8);
}
inline void Store8(unsigned char* p, I16x8 v) {
#if defined(__SSE2__)
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p),
                     _mm_packus_epi16(reinterpret_cast<__m128i>(v), reinterpret_cast<__m128i>(v)));
#else
    const U8x8 bytes = __builtin_convertvector(v, U8x8);
    std::memcpy(p, &bytes, sizeof bytes);
#endif
}

// Lanes 0..3 and 4..7 widened to 32 bits, and two such halves (within -32768..32767)
// narrowed back.
inline I32x4 LowHalf(I16x8 v) {
#if defined(__SSE2__)
    const __m128i x = reinterpret_cast<__m128i>(v);
    return reinterpret_cast<I32x4>(_mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
#else
    return I32x4{v[0], v[1], v[2], v[3]};
#endif
}
inline I32x4 HighHalf(I16x8 v) {
#if defined(__SSE2__)
    const __m128i x = reinterpret_cast<__m128i>(v);
    return reinterpret_cast<I32x4>(_mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16));
#else
    return I32x4{v[4], v[5], v[6], v[7]};
#endif
}
inline I16x8 Narrow(I32x4 low, I32x4 high) {
#if defined(__SSE2__)
    return reinterpret_cast<I16x8>(
        _mm_packs_epi32(reinterpret_cast<__m128i>(low), reinterpret_cast<__m128i>(high)));
#else
    return I16x8{static_cast<std::int16_t>(low[0]),  static_cast<std::int16_t>(low[1]),
                 static_cast<std::int16_t>(low[2]),  static_cast<std::int16_t>(low[3]),
                 static_cast<std::int16_t>(high[0]), static_cast<std::int16_t>(high[1]),
                 static_cast<std::int16_t>(high[2]), static_cast<std::int16_t>(high[3])};
#endif
}

// Eight bytes as floats, exactly, and eight floats from memory. (Results by reference:
// without AVX a 32-byte vector returned by value would change the calling convention.)
inline void Load8Float(const unsigned char* p, F32x8& out) {
    const I16x8 v = Load8(p);
    const I32x4 low = LowHalf(v), high = HighHalf(v);
    const I32x8 all = {low[0], low[1], low[2], low[3], high[0], high[1], high[2], high[3]};
    out = __builtin_convertvector(all, F32x8);
}
inline void LoadFloats(const float* p, F32x8& out) {
    std::memcpy(&out, p, sizeof out);
}

// Picks lanes of a (0..7) and b (8..15); GCC and Clang spell the builtin differently.
#if defined(__clang__)
#define QM_SHUFFLE(a, b, ...) __builtin_shufflevector(a, b, __VA_ARGS__)
#else
#define QM_SHUFFLE(a, b, ...) __builtin_shuffle(a, b, I16x8{__VA_ARGS__})
#endif

// out[j][i] = in[i][j]: eight rows of eight lanes turned into eight columns, by the usual
// three rounds of interleaving 16-, 32- and 64-bit pieces.
inline void Transpose8x8(const I16x8 in[8], I16x8 out[8]) {
    I16x8 a[8], b[8];
    for (int i = 0; i < 8; i += 2) {
        a[i] = QM_SHUFFLE(in[i], in[i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
        a[i + 1] = QM_SHUFFLE(in[i], in[i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
    }
    for (int i = 0; i < 8; i += 4) {
        b[i] = QM_SHUFFLE(a[i], a[i + 2], 0, 1, 8, 9, 2, 3, 10, 11);
        b[i + 1] = QM_SHUFFLE(a[i], a[i + 2], 4, 5, 12, 13, 6, 7, 14, 15);
        b[i + 2] = QM_SHUFFLE(a[i + 1], a[i + 3], 0, 1, 8, 9, 2, 3, 10, 11);
        b[i + 3] = QM_SHUFFLE(a[i + 1], a[i + 3], 4, 5, 12, 13, 6, 7, 14, 15);
    }
    for (int i = 0; i < 4; ++i) {
        out[2 * i] = QM_SHUFFLE(b[i], b[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        out[2 * i + 1] = QM_SHUFFLE(b[i], b[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

#undef QM_SHUFFLE

} // namespace JPEG::lanes
